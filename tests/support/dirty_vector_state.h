#pragma once

// Leaves the upper halves of the vector registers dirty on this thread, as Qt 6.4's qHash does on
// processors with VAES: a 256-bit instruction and no vzeroupper after it. False where the processor
// cannot do it or cannot tell (the test then has nothing to look at).
#include "kit/vector_state.h"

namespace lumora::test {

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) inline void dirtyUpperHalvesWithAvx() {
  asm volatile("vpcmpeqd %%ymm7, %%ymm7, %%ymm7" ::: "xmm7");
}
#endif

inline bool dirtyUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
  if (!__builtin_cpu_supports("avx")) return false;
  dirtyUpperHalvesWithAvx();
  return kit::upperVectorStateDirty();
#else
  return false;
#endif
}

}  // namespace lumora::test
