// SPDX-License-Identifier: MIT
#include "MelResampler.h"

#include <algorithm>
#include <cmath>

namespace
{
// Mel scale: mel = 2595 * log10(1 + hz / 700).
constexpr double kMelScale = 2595.0;
constexpr double kMelCornerHz = 700.0;
constexpr double kNoSpan = 1e-15;
} // namespace

bool MelResampler::Prepare(int n, double hzPerBin)
{
    // The size is zeroed before allocating, so a failed Resize leaves the resampler empty rather
    // than half prepared.
    size = 0;
    binWidth = hzPerBin;
    if (n < 0 || !lower.Resize(n) || !weight.Resize(n))
        return false;
    size = n;
    for (int i = 0; i < n; ++i)
        lower[i] = -1;
    // f is the frequency of the last bin. With n of 1 or less, or no bin width, every entry keeps
    // -1 and Resample writes only fill.
    const double f = (n - 1) * hzPerBin;
    if (f < kNoSpan)
        return true;
    const double m = kMelScale * std::log10(f / kMelCornerHz + 1.0);
    for (int i = 0; i < n; ++i)
    {
        // Mel values are spaced m / n apart and mapped back to Hz; i = 0 gives hz 0, so p 0, j 0
        // and weight 0.
        const double hz = kMelCornerHz * (std::pow(10.0, i * (m / n) / kMelScale) - 1.0);
        const double p = hz * n / f;
        const int j = static_cast<int>(p);
        // The last bin has no upper neighbour, so it and anything beyond keep -1.
        if (j + 1 < n)
        {
            lower[i] = j;
            weight[i] = p - j;
        }
    }
    return true;
}

int MelResampler::SourceValuesFor(int count) const
{
    int needed = 0;
    for (int i = 0; i < std::min(count, size); ++i)
        needed = std::max(needed, lower[i] + 2);
    return needed;
}

void MelResampler::Resample(double* dst, const double* src, int begin, int end, double fill) const
{
    for (int i = std::max(begin, 0); i < std::min(end, size); ++i)
    {
        const int j = lower[i];
        const double t = weight[i];
        dst[i] = j < 0 ? fill : (1.0 - t) * src[j] + t * src[j + 1];
    }
}
