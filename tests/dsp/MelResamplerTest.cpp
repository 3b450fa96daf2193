// SPDX-License-Identifier: MIT
#include "MelResampler.h"

#include "Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
struct Geometry
{
    int n;
    double hzPerBin;
};

const Geometry kGeometries[] = {
    {1024, 44100.0 / 2048}, {1024, 48000.0 / 2048}, {2048, 96000.0 / 4096}, {7, 100.0}};

std::vector<double> RandomSpectrum(int n)
{
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> level(-120.0, 0.0);
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v)
        x = level(rng);
    return v;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// The tracker warps only the bottom of the spectrum and converts only the source values that
// part is made of; everything above SourceValuesFor(count) is poisoned here, and the warped
// prefix must still match the whole spectrum's, bit for bit, whichever piece it is built in.
TEST(MelResampler, PrefixNeedsOnlyTheSourceValuesItNamesAndMatchesTheWholeResampling)
{
    for (const Geometry g : kGeometries)
    {
        SCOPED_TRACE(g.n);
        const std::vector<double> src = RandomSpectrum(g.n);
        FwTypedBuf<double> srcBuf, whole;
        srcBuf.Resize(g.n);
        std::copy(src.begin(), src.end(), srcBuf.Get());
        ResampleToMel(whole, srcBuf, g.hzPerBin, -120.0);

        MelResampler mel;
        ASSERT_TRUE(mel.Prepare(g.n, g.hzPerBin));
        EXPECT_TRUE(mel.IsPreparedFor(g.n, g.hzPerBin));
        EXPECT_FALSE(mel.IsPreparedFor(g.n, g.hzPerBin * 2));
        for (int count : {1, g.n / 8, g.n / 5 + 1, g.n})
        {
            const int sources = mel.SourceValuesFor(count);
            ASSERT_LE(sources, g.n);
            std::vector<double> poisoned = src;
            for (int j = sources; j < g.n; ++j)
                poisoned[static_cast<size_t>(j)] = std::numeric_limits<double>::quiet_NaN();
            std::vector<double> dst(static_cast<size_t>(g.n), 0.0);
            const int split = count / 3;
            mel.Resample(dst.data(), poisoned.data(), 0, split, -120.0);
            mel.Resample(dst.data(), poisoned.data(), split, count, -120.0);
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(SameBits(dst[static_cast<size_t>(i)], whole[i]))
                    << "count " << count << ", bin " << i;
        }
    }
}
