/*
 * Detects once per process what the processor supports, then clears or queries the upper vector
 * halves of the calling thread. On other processors clearing does nothing and the query answers
 * false.
 */
#include "kit/vector_state.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define LUMORA_VECTOR_STATE_X86 1
#endif

namespace kit {

#ifdef LUMORA_VECTOR_STATE_X86
namespace {

struct VectorFeatures {
  bool avx = false;
  bool inUseBits = false;  // XGETBV with ECX = 1 reports which state components are in use
};

VectorFeatures detectVectorFeatures() {
  VectorFeatures features;
  features.avx = __builtin_cpu_supports("avx");
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // CPUID leaf 0x0D, subleaf 1, tells whether XGETBV accepts ECX = 1; executing it without that
  // support would fault.
  if (features.avx && __get_cpuid_count(0x0D, 1, &eax, &ebx, &ecx, &edx)) features.inUseBits = (eax & (1u << 2)) != 0;
  return features;
}

const VectorFeatures& vectorFeatures() {
  static const VectorFeatures detected = detectVectorFeatures();
  return detected;
}

// The attribute allows AVX in this function alone, so call it only after the avx check.
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }

}  // namespace

void clearUpperVectorState() noexcept {
  if (vectorFeatures().avx) zeroUpper();
}

bool upperVectorStateDirty() noexcept {
  if (!vectorFeatures().inUseBits) return false;
  std::uint32_t low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return (low & (1u << 2)) != 0;  // bit 2: the upper 128 bits of ymm0-15
}

#else

void clearUpperVectorState() noexcept {}
bool upperVectorStateDirty() noexcept { return false; }

#endif

}  // namespace kit

#undef LUMORA_VECTOR_STATE_X86
