// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define SUBRA_FTZ_SSE 1
#elif defined(__aarch64__)
#define SUBRA_FTZ_ARM64 1
#endif

/// Sets flush-to-zero and denormals-are-zero for the lifetime of the scope and restores the
/// caller's floating-point mode afterwards. The recursive filters' decaying tails otherwise
/// fall into subnormal numbers, which cost x86 processors orders of magnitude more per
/// operation. Audio thread, no allocation.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals()
    {
#if defined(SUBRA_FTZ_SSE)
        saved = _mm_getcsr();
        // FTZ is bit 15, DAZ bit 6 of MXCSR.
        _mm_setcsr(saved | 0x8040u);
#elif defined(SUBRA_FTZ_ARM64)
        uint64_t fpcr;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
        saved = fpcr;
        // FZ is bit 24 of FPCR.
        fpcr |= (uint64_t(1) << 24);
        __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
    }

    ~ScopedFlushDenormals()
    {
#if defined(SUBRA_FTZ_SSE)
        _mm_setcsr(saved);
#elif defined(SUBRA_FTZ_ARM64)
        __asm__ __volatile__("msr fpcr, %0" : : "r"(saved));
#endif
    }

    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
#if defined(SUBRA_FTZ_SSE)
    unsigned int saved = 0;
#elif defined(SUBRA_FTZ_ARM64)
    uint64_t saved = 0;
#endif
};
