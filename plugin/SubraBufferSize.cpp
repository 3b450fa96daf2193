// SPDX-License-Identifier: MIT
#include "SubraBufferSize.h"

#include "Conversions.h"

#include <cmath>

namespace
{
/// The buffer length at 44.1 and 48 kHz.
constexpr int kBaseBufferSize = 2048;
/// The largest transform the FFT tables cover.
constexpr int kMaxTransformSize = 32768;

// True only when exactly one bit is set; x > 0 rules out 0 and negatives.
bool IsPowerOfTwo(long long x)
{
    return x > 0 && (x & (x - 1)) == 0;
}

long long NearestPowerOfTwo(long long x)
{
    long long lower = 1;
    while (lower * 2 <= x)
        lower *= 2;
    const long long upper = lower * 2;
    // lower is the largest power of two not above x, and a tie goes upward, so 3 gives 4, 6 gives
    // 8 and 9 gives 8.
    return (x - lower < upper - x) ? lower : upper;
}
} // namespace

int SubraBufferSize(double sampleRate)
{
    const int scaled = ScaledBufferSize(kBaseBufferSize, sampleRate);
    long long factor = scaled / kBaseBufferSize;
    // A scaled size under 2048 divides to 0, so the clamp keeps at least the base length.
    if (factor < 1)
        factor = 1;
    if (!IsPowerOfTwo(factor))
        factor = NearestPowerOfTwo(factor);
    const long long size = factor * kBaseBufferSize;
    // Capped at 2^30 so the cast to int cannot overflow.
    return size > 0x40000000LL ? 0x40000000 : static_cast<int>(size);
}

bool SubraSupportsSampleRate(double sampleRate)
{
    return std::isfinite(sampleRate) && sampleRate > 0.0 &&
           SubraBufferSize(sampleRate) <= kMaxTransformSize;
}
