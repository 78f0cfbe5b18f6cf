#include "pictures/wide_registers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void clear_upper_halves() { _mm256_zeroupper(); }

}  // namespace

void wide_registers_clear() {
    // The instruction exists only where the wide registers do.
    if (__builtin_cpu_supports("avx")) clear_upper_halves();
}

#else

void wide_registers_clear() {}

#endif
