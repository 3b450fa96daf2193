// SPDX-License-Identifier: MIT
#include "Conversions.h"

#include "BufTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

TEST(Decibels, AmplitudeToDbInPlace)
{
    FwTypedBuf<double> buf = MakeBuf({1.0, 10.0, -10.0, 0.001, 0.0, 1e-7, 0.5});
    // Absolute values are converted (-10 gives 20 dB); anything below the 1e-6 threshold, here 0
    // and 1e-7, takes the -120 floor, while 0.001 gives -60.
    AmpToDbBuf(buf, 1e-6, -120.0);
    const std::vector<double> want = {
        0.0, 20.0, 20.0, -60.0, -120.0, -120.0, 20.0 * std::log10(0.5)};
    ASSERT_EQ(buf.GetSize(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(buf[static_cast<int>(i)], want[i], 1e-12) << "value " << i;
}

TEST(Decibels, ExactZeroWithNoThresholdTakesTheFloor)
{
    FwTypedBuf<double> buf = MakeBuf({0.0, -0.0});
    // Even with a zero threshold, zero of either sign takes the floor instead of going to minus
    // infinity.
    AmpToDbBuf(buf, 0.0, -120.0);
    EXPECT_EQ(buf[0], -120.0);
    EXPECT_EQ(buf[1], -120.0);
    FwTypedBuf<double> empty;
    AmpToDbBuf(empty, 0.0, -120.0);
    EXPECT_EQ(empty.GetSize(), 0);
}

TEST(Decibels, DbToAmpIsTenToTheDbOverTwenty)
{
    // The tolerance is relative to the expected amplitude, so tiny values at -120 dB are checked
    // as strictly as large ones.
    for (double db : {-120.0, -60.0, -12.0, -6.0, 0.0, 6.0, 20.0})
        EXPECT_NEAR(DbToAmp(db), std::pow(10.0, db / 20.0), 1e-12 * std::pow(10.0, db / 20.0))
            << db << " dB";
    FwTypedBuf<double> buf = MakeBuf({DbToAmp(-37.5)});
    // Converting back through AmpToDbBuf recovers the dB value, so the two conversions are
    // inverses.
    AmpToDbBuf(buf, 0.0, -120.0);
    EXPECT_NEAR(buf[0], -37.5, 1e-9);
}

TEST(Mel, HzToMelFixedPoints)
{
    // These points follow 2595 * log10(1 + f / 700): 700 Hz gives log10(2) and 6300 Hz gives
    // log10(10) = 1.
    EXPECT_EQ(HzToMel(0.0), 0.0);
    EXPECT_NEAR(HzToMel(700.0), 2595.0 * std::log10(2.0), 1e-9);
    EXPECT_NEAR(HzToMel(6300.0), 2595.0, 1e-9);
}

TEST(Mel, BinPositionAndBinFrequencyAreInverse)
{
    const int n = 2048;
    const double hzPerBin = 44100.0 / n;
    for (double bin : {1.0, 10.5, 100.0, 500.0, 1000.0})
    {
        // A mel position maps back to its bin frequency, and the integer mel bin equals the
        // rounded position of the floored bin.
        const double melPos = HzBinToMelPos(n, bin, hzPerBin);
        EXPECT_NEAR(MelBinToHz(n, melPos, hzPerBin), bin * hzPerBin, 1e-6) << "bin " << bin;
        EXPECT_EQ(HzBinToMelBin(static_cast<int>(bin), n, hzPerBin),
                  static_cast<int>(std::round(HzBinToMelPos(n, std::floor(bin), hzPerBin))));
    }
    // The top of the axis is linear bin n / 2.
    EXPECT_NEAR(MelBinToHz(n, n / 2, hzPerBin), n / 2 * hzPerBin, 1e-6);
}

TEST(Mel, BinIndexStaysWithinTheHalfSpectrum)
{
    const int n = 1024;
    const double hzPerBin = 48000.0 / n;
    // The sweep runs from negative bins to three times n, so both clamped ends are reached; the
    // mel bin must stay within 0 .. n/2 and never decrease.
    int previous = 0;
    for (int bin = -3; bin < 3 * n; ++bin)
    {
        const int mel = HzBinToMelBin(bin, n, hzPerBin);
        EXPECT_GE(mel, 0);
        EXPECT_LE(mel, n / 2);
        EXPECT_GE(mel, previous) << "not monotonic at bin " << bin;
        previous = mel;
        const double pos = HzBinToMelPos(n, bin, hzPerBin);
        EXPECT_GE(pos, 0.0);
        EXPECT_LE(pos, n / 2);
    }
    EXPECT_EQ(HzBinToMelBin(n / 2, n, hzPerBin), n / 2);
    EXPECT_EQ(HzBinToMelBin(0, n, hzPerBin), 0);
    // An empty axis cannot index anything beyond its single bin.
    EXPECT_EQ(HzBinToMelBin(5, 1, hzPerBin), 0);
}

TEST(Mel, ResampleToMelPlacesEachValueAtItsMelFrequency)
{
    // Source value j = j Hz-per-bin. Mel place i stands for the frequency f_i, i / n of the way
    // up the Mel axis of the span F = (n - 1) Hz-per-bin, and reads the source at position
    // f_i n / F, so the value read back is f_i n / (n - 1).
    const int n = 512;
    // With this spacing the top source bin, n - 1, lies exactly at 22050 Hz.
    const double hzPerBin = 22050.0 / (n - 1);
    FwTypedBuf<double> src;
    src.Resize(n);
    for (int j = 0; j < n; ++j)
        src[j] = j * hzPerBin;
    FwTypedBuf<double> dst;
    // The fill of -1 marks the places that received no value.
    ResampleToMel(dst, src, hzPerBin, -1.0);
    ASSERT_EQ(dst.GetSize(), n);
    const double top = HzToMel((n - 1) * hzPerBin);
    int firstFilled = n;
    for (int i = 0; i < n; ++i)
    {
        if (dst[i] == -1.0)
        {
            firstFilled = std::min(firstFilled, i);
            continue;
        }
        // Once a fill appears, every later place must be a fill as well, so the unfilled places
        // form one run at the top.
        EXPECT_EQ(firstFilled, n) << "a value after the fill at " << i;
        // By the relation in the comment above, dst * (n - 1) / n is f_i, whose mel value must be
        // i / n of the top.
        EXPECT_NEAR(HzToMel(dst[i] * (n - 1) / n), top * i / n, 1e-6) << "value " << i;
    }
    // Fewer than eight top places may be left as fill.
    EXPECT_GT(firstFilled, n - 8); // only the very top lacks a pair of neighbours
    EXPECT_EQ(dst[0], 0.0);
}

TEST(Mel, ResampleToMelWithoutSpanKeepsTheFill)
{
    FwTypedBuf<double> dst;
    // A one-value source or a zero bin spacing has no span, so the output takes the source's size
    // and holds only the fill.
    ResampleToMel(dst, MakeBuf({3.0}), 10.0, 7.0);
    EXPECT_EQ(ToVec(dst), (std::vector<double>{7.0}));
    ResampleToMel(dst, MakeBuf({1.0, 2.0, 3.0}), 0.0, 7.0);
    EXPECT_EQ(ToVec(dst), (std::vector<double>{7.0, 7.0, 7.0}));
    FwTypedBuf<double> empty;
    ResampleToMel(dst, empty, 10.0, 7.0);
    EXPECT_EQ(dst.GetSize(), 0);
}

TEST(ScaledBufferSize, FollowsTheRoundedMultipleOf44k1)
{
    const struct
    {
        double rate;
        int want;
    } cases[] = {
        {44100.0, 2048},
        {48000.0, 2048},
        {66150.0, 4096},
        {88200.0, 4096},
        {96000.0, 4096},
        {176400.0, 8192},
        {192000.0, 8192},
        {22050.0, 2048},
        {8000.0, 2048},
        {0.0, 2048},
        {-44100.0, 2048},
        {std::numeric_limits<double>::quiet_NaN(), 2048},
        {1e300, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaledBufferSize(2048, c.rate), c.want) << c.rate << " Hz";
}

} // namespace
