#pragma once

// The upper halves of the vector registers. Qt 6.4's qHash of a short string (under its global seed,
// on processors with VAES) returns with them dirty, and so may any library built with 256-bit code and
// no vzeroupper; until one runs, every non-VEX SSE instruction on that thread (all double arithmetic
// built for baseline x86-64) pays a transition penalty, up to ten times the work on Intel cores. The
// state lives per thread and comes back with the next such call, so numeric work clears it where it
// starts rather than once per process.
namespace kit {

// Runs vzeroupper on processors with AVX; nothing elsewhere. Costs a cycle.
void clearUpperVectorState() noexcept;

// Whether the upper halves are in use on this thread (XGETBV's in-use bit for the AVX state); false
// where the processor cannot tell.
bool upperVectorStateDirty() noexcept;

}  // namespace kit
