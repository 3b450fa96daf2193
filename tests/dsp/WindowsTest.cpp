// SPDX-License-Identifier: MIT
#include "Windows.h"

#include "BufTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(Hann, IsSymmetricWithZeroEndsAndUnitPeak)
{
    for (int n : {2, 3, 64, 2047, 2048})
    {
        FwTypedBuf<double> w;
        MakeHann(n, w);
        ASSERT_EQ(w.GetSize(), n);
        EXPECT_EQ(w[0], 0.0);
        EXPECT_NEAR(w[n - 1], 0.0, 1e-15);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(w[i], w[n - 1 - i], 1e-15) << "n = " << n << ", i = " << i;
        if (n % 2 == 1)
        {
            EXPECT_NEAR(w[n / 2], 1.0, 1e-15);
        }
        // sin^2 form of the same window, computed independently
        const double pi = std::acos(-1.0);
        for (int i = 0; i < n; ++i)
        {
            const double s = std::sin(pi * i / (n - 1));
            EXPECT_NEAR(w[i], s * s, 1e-15);
        }
    }
}

TEST(Hann, DegenerateLengths)
{
    FwTypedBuf<double> w;
    MakeHann(1, w);
    ASSERT_EQ(w.GetSize(), 1);
    EXPECT_EQ(w[0], 1.0); // a finite value, not 0/0

    MakeHann(0, w);
    EXPECT_EQ(w.GetSize(), 0);
    MakeHann(-5, w);
    EXPECT_EQ(w.GetSize(), 0);
}

TEST(Hann, PowerRaisesEveryValue)
{
    FwTypedBuf<double> plain, squared, root;
    MakeHann(257, plain);
    MakeHannPow(257, squared, 2.0);
    MakeHannPow(257, root, 0.5);
    ASSERT_EQ(squared.GetSize(), 257);
    for (int i = 0; i < 257; ++i)
    {
        EXPECT_NEAR(squared[i], plain[i] * plain[i], 1e-15);
        EXPECT_NEAR(root[i] * root[i], plain[i], 1e-15);
    }
}

TEST(Constant, FillsEveryValue)
{
    FwTypedBuf<double> w;
    MakeConstant(5, w, 0.25);
    EXPECT_EQ(ToVec(w), (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.25}));
}

TEST(OverlapAddGain, ConstantCombinations)
{
    // Sum of sin^4 over the symmetric window is 3 (N - 1) / 8, so four overlapping squared
    // Hann windows average 1.5 (N - 1) / N.
    FwTypedBuf<double> hann2;
    MakeHannPow(2048, hann2, 2.0);
    EXPECT_NEAR(OverlapAddGain(hann2, 4), 1.5 * 2047.0 / 2048.0, 1e-12);
    EXPECT_NEAR(OverlapAddGain(hann2, 4), 1.499267578125, 1e-12);

    FwTypedBuf<double> rect;
    MakeConstant(1000, rect, 1.0);
    EXPECT_DOUBLE_EQ(OverlapAddGain(rect, 4), 4.0);
    EXPECT_DOUBLE_EQ(OverlapAddGain(rect, 1), 1.0);

    // Hann with overlap 4: sum of sin^2 is (N - 1) / 2, four copies average 2 (N - 1) / N.
    FwTypedBuf<double> hann;
    MakeHann(4096, hann);
    EXPECT_NEAR(OverlapAddGain(hann, 4), 2.0 * 4095.0 / 4096.0, 1e-12);
}

TEST(OverlapAddGain, NonConstantOrImpossibleCombinationsGiveMinusOne)
{
    FwTypedBuf<double> hann;
    MakeHann(2048, hann);
    EXPECT_EQ(OverlapAddGain(hann, 3), -1.0);

    FwTypedBuf<double> small;
    MakeConstant(4, small, 1.0);
    FwTypedBuf<double> empty;
    // A hop below one sample, no overlap at all, or no window: there is no gain to give, and
    // none of these may loop forever.
    EXPECT_EQ(OverlapAddGain(small, 8), -1.0);
    EXPECT_EQ(OverlapAddGain(small, 0), -1.0);
    EXPECT_EQ(OverlapAddGain(small, -2), -1.0);
    EXPECT_EQ(OverlapAddGain(empty, 4), -1.0);
}

TEST(NormalizeOverlapAdd, GivesUnitOverlapAddSum)
{
    FwTypedBuf<double> w;
    MakeHannPow(1024, w, 2.0);
    NormalizeOverlapAdd(w, 4);
    EXPECT_NEAR(OverlapAddGain(w, 4), 1.0, 1e-12);
}

TEST(NormalizeOverlapAdd, LeavesANonConstantWindowAlone)
{
    // Dividing by the -1 that marks a non-constant sum would flip the window's sign.
    FwTypedBuf<double> w;
    MakeHann(2048, w);
    const std::vector<double> before = ToVec(w);
    NormalizeOverlapAdd(w, 3);
    EXPECT_EQ(ToVec(w), before);
}

TEST(DivideBy, DividesEveryValue)
{
    FwTypedBuf<double> w = MakeBuf({2.0, -4.0, 1.0});
    DivideBy(w, 4.0);
    EXPECT_EQ(ToVec(w), (std::vector<double>{0.5, -1.0, 0.25}));
    FwTypedBuf<double> empty;
    DivideBy(empty, 2.0);
    EXPECT_EQ(empty.GetSize(), 0);
}

} // namespace
