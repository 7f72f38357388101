#include "foundation/VectorState.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace fnd {

#if defined(__x86_64__)
namespace {

// The instruction faults on a processor without AVX, so it lives in a function of its own,
// built for AVX and called only once the processor said it has it.
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }

bool hasAvx() {
  // Asks the processor and the system (that the system saves the wide registers), once.
  static const bool avx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return avx;
}

// XGETBV with ECX = 1 reads which state components are in use (leaf 0xD, sub-leaf 1, EAX bit 2).
bool hasInUseQuery() {
  static const bool query = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return hasAvx() && __get_cpuid_count(0xd, 1, &eax, &ebx, &ecx, &edx) != 0 && (eax & (1u << 2)) != 0;
  }();
  return query;
}

__attribute__((target("xsave"))) unsigned long long stateInUse() { return _xgetbv(1); }

}  // namespace
#endif

void VectorState::clearUpper() {
#if defined(__x86_64__)
  if (hasAvx()) zeroUpper();
#endif
}

std::optional<bool> VectorState::upperDirty() {
#if defined(__x86_64__)
  // Bit 2: the upper halves of ymm0-15; bit 6: the upper halves of zmm0-15.
  if (hasInUseQuery()) return (stateInUse() & ((1ull << 2) | (1ull << 6))) != 0;
#endif
  return std::nullopt;
}

}  // namespace fnd
