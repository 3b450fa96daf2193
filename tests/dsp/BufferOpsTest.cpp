// SPDX-License-Identifier: MIT
#include "BufferOps.h"
#include "ChannelList.h"

#include "BufTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Values = std::vector<double>;

TEST(BufferOps, EveryOperationAcceptsAnEmptyBuffer)
{
    FwTypedBuf<double> empty, other;
    ASSERT_EQ(empty.Get(), nullptr);
    Zero(empty);
    // Magnitudes of an empty spectrum leave the destination empty.
    ComplexMagnitudes(other, empty);
    KeepFirstHalfComplex(empty);
    Scale(empty, 2.0);
    ScaleRamp(empty, 0.0, 1.0);
    AddInPlace(empty, other);
    // Removing more than an empty buffer holds does nothing.
    RemoveFront(empty, 3);
    EXPECT_EQ(MeanAbs(empty), 0.0);
    EXPECT_TRUE(IsSilent(empty));
    EXPECT_TRUE(IsSilentComplex(empty));
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(other.GetSize(), 0);
}

// Growing pads with zeros, shrinking truncates, and an empty source grows into all zeros.
TEST(BufferOps, ResizeZeroPad)
{
    const struct
    {
        Values in;
        int n;
        Values want;
    } cases[] = {
        {{1, 2}, 4, {1, 2, 0, 0}},
        {{1, 2, 3}, 2, {1, 2}},
        {{}, 3, {0, 0, 0}},
        {{5}, 0, {}},
    };
    for (const auto& c : cases)
    {
        FwTypedBuf<double> buf = MakeBuf(c.in);
        ResizeZeroPad(buf, c.n);
        EXPECT_EQ(ToVec(buf), c.want) << "to " << c.n;
    }
}

// A count at or above the size empties the buffer; zero or a negative count changes nothing.
TEST(BufferOps, RemoveFrontAndAppend)
{
    const struct
    {
        Values in;
        int k;
        Values want;
    } removals[] = {
        {{1, 2, 3, 4}, 1, {2, 3, 4}},
        {{1, 2, 3, 4}, 4, {}},
        {{1, 2, 3, 4}, 9, {}},
        {{1, 2, 3, 4}, 0, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, -2, {1, 2, 3, 4}},
    };
    for (const auto& c : removals)
    {
        FwTypedBuf<double> buf = MakeBuf(c.in);
        RemoveFront(buf, c.k);
        EXPECT_EQ(ToVec(buf), c.want) << "remove " << c.k;
    }

    FwTypedBuf<double> buf = MakeBuf({1});
    const double more[] = {2, 3};
    Append(buf, more, 2);
    // A null source still extends the buffer, with zeros; counts of 0 or -1 append nothing, so {1}
    // becomes {1, 2, 3, 0, 0}.
    Append(buf, nullptr, 2);
    Append(buf, more, 0);
    Append(buf, more, -1);
    EXPECT_EQ(ToVec(buf), (Values{1, 2, 3, 0, 0}));
}

TEST(BufferOps, ScaleAndRamp)
{
    FwTypedBuf<double> buf = MakeBuf({1, 2, -4});
    Scale(buf, 0.5);
    EXPECT_EQ(ToVec(buf), (Values{0.5, 1, -2}));

    FwTypedBuf<double> ramp = MakeBuf({1, 1, 1, 1, 1});
    // The factor runs linearly from the first end to the last across the values: five values step
    // by (1 - 0) / 4 = 0.25.
    ScaleRamp(ramp, 0.0, 1.0);
    EXPECT_EQ(ToVec(ramp), (Values{0.0, 0.25, 0.5, 0.75, 1.0}));

    FwTypedBuf<double> down = MakeBuf({2, 2, 2});
    ScaleRamp(down, 1.0, 0.0);
    EXPECT_EQ(ToVec(down), (Values{2.0, 1.0, 0.0}));

    FwTypedBuf<double> single = MakeBuf({3});
    // A single value takes the start factor: 3 * 0.5 = 1.5, and the end factor 9 is not used.
    ScaleRamp(single, 0.5, 9.0);
    EXPECT_EQ(ToVec(single), (Values{1.5}));
}

// A flat ramp is a constant factor, but one that still follows the ramp's arithmetic to the
// bit: a zero gain of either sign multiplies as +0, and infinite ends make every factor
// undefined.
TEST(BufferOps, FlatRampScalesLikeTheRampFormula)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double a, b, value, want;
    };
    // Each signed-zero case expects -0.0 from -1.0, which only a factor of +0 gives, whatever the
    // signs of the two ends.
    for (const Case c : {Case{0.7, 0.7, 3.0, 0.7 * 3.0}, Case{-0.0, 0.0, -1.0, -0.0},
                         Case{0.0, -0.0, -1.0, -0.0}, Case{-0.0, -0.0, -1.0, -0.0}})
    {
        FwTypedBuf<double> buf = MakeBuf({c.value, c.value, c.value});
        ScaleRamp(buf, c.a, c.b);
        for (double v : ToVec(buf))
        {
            EXPECT_EQ(v, c.want) << c.a << " to " << c.b;
            EXPECT_EQ(std::signbit(v), std::signbit(c.want)) << c.a << " to " << c.b;
        }
    }
    FwTypedBuf<double> buf = MakeBuf({1, 1, 1});
    // Infinite ends give inf - inf = NaN in the step, so every factor and every product is NaN.
    ScaleRamp(buf, inf, inf);
    for (double v : ToVec(buf))
        EXPECT_TRUE(std::isnan(v));
}

TEST(BufferOps, AddInPlaceStopsAtTheShorterBuffer)
{
    FwTypedBuf<double> dst = MakeBuf({1, 1, 1});
    // Only the overlap is added: {1,1,1} + {1,2} gives {2,3,1}, and a longer source is cut at the
    // destination's length.
    AddInPlace(dst, MakeBuf({1, 2}));
    EXPECT_EQ(ToVec(dst), (Values{2, 3, 1}));
    AddInPlace(dst, MakeBuf({1, 1, 1, 1, 1}));
    EXPECT_EQ(ToVec(dst), (Values{3, 4, 2}));
}

TEST(BufferOps, ComplexHelpers)
{
    // Values are interleaved (re, im) pairs: (3,4) gives 5, (0,-2) gives 2, (1,0) gives 1 and
    // (0,0) gives 0.
    FwTypedBuf<double> spectrum = MakeBuf({3, 4, 0, -2, 1, 0, 0, 0});
    FwTypedBuf<double> mags;
    ComplexMagnitudes(mags, spectrum);
    EXPECT_EQ(ToVec(mags), (Values{5, 2, 1, 0}));
    // A count limits how many magnitudes are written, and a count of 9 is clamped to the four
    // pairs present.
    ComplexMagnitudes(mags, spectrum, 2);
    EXPECT_EQ(ToVec(mags), (Values{5, 2}));
    ComplexMagnitudes(mags, spectrum, 9); // no more than the buffer holds
    EXPECT_EQ(ToVec(mags), (Values{5, 2, 1, 0}));

    KeepFirstHalfComplex(spectrum);
    EXPECT_EQ(ToVec(spectrum), (Values{3, 4, 0, -2}));
    // Six values are three complex values; half of three rounds down to one pair.
    FwTypedBuf<double> odd = MakeBuf({1, 2, 3, 4, 5, 6}); // three complex values keep one
    KeepFirstHalfComplex(odd);
    EXPECT_EQ(ToVec(odd), (Values{1, 2}));
}

TEST(BufferOps, LevelsAndSilence)
{
    // Mean of absolute values: (1 + 3 + 0 + 4) / 4 = 2.
    EXPECT_DOUBLE_EQ(MeanAbs(MakeBuf({1, -3, 0, 4})), 2.0);
    // The silence limit lies between 1e-16 and 1.1e-16 in magnitude, and the complex check must
    // agree on the same data.
    const struct
    {
        Values in;
        bool silent;
    } cases[] = {
        {{0, 0, 0}, true},
        {{1e-16, -1e-16}, true},
        {{0, 1.1e-16}, false},
        {{-1e-3}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsSilent(MakeBuf(c.in)), c.silent);
        EXPECT_EQ(IsSilentComplex(MakeBuf(c.in)), c.silent);
    }
    // Root(x, n) is x to the power 1/n: 27 gives 3 for n = 3, and n = 0.5 squares 16 into 256.
    EXPECT_DOUBLE_EQ(Root(27.0, 3.0), 3.0);
    EXPECT_DOUBLE_EQ(Root(16.0, 0.5), 256.0);
}

TEST(BufferOps, AverageStereo)
{
    // The destination starts as {9, 9}, so an output of untouched shows that nothing was written.
    const Values untouched = {9, 9};
    const struct
    {
        Values left, right, want;
    } cases[] = {
        {{1, 3}, {3, -1}, {2, 1}},
        {{1, 3}, {}, {1, 3}},
        {{}, {1, 2}, {}},
        {{}, {}, untouched},
        // A short right channel counts as silence past its end instead of being over-read.
        {{2, 4, 6}, {2}, {2, 2, 3}},
    };
    // An empty right channel copies the left, an empty left yields an empty result, and two empty
    // inputs leave the destination as it was.
    for (const auto& c : cases)
    {
        FwTypedBuf<double> dst = MakeBuf(untouched);
        AverageStereo(dst, MakeBuf(c.left), MakeBuf(c.right));
        EXPECT_EQ(ToVec(dst), c.want);
    }

    // In place, into either channel.
    FwTypedBuf<double> left = MakeBuf({1, 2}), right = MakeBuf({3, 4});
    // Averaging in place into the left channel gives (1+3)/2 = 2 and (2+4)/2 = 3.
    AverageStereo(left, left, right);
    EXPECT_EQ(ToVec(left), (Values{2, 3}));
    FwTypedBuf<double> shortRight = MakeBuf({4});
    // The destination is also the short right channel: its 4 is read before it is overwritten
    // ((2+4)/2 = 3), and the later samples average 2 with silence to 1.
    AverageStereo(shortRight, MakeBuf({2, 2, 2}), shortRight);
    EXPECT_EQ(ToVec(shortRight), (Values{3, 1, 1}));
}

TEST(ChannelList, CopiesAreDeepAndResizesUseThePrototype)
{
    ChannelList list;
    FwTypedBuf<double> a = MakeBuf({1, 2});
    // The list holds a copy, so the later write to a does not show in it.
    PushChannelCopy(list, a);
    a[0] = 100;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(ToVec(list[0]), (Values{1, 2}));

    // Growing appends copies of the prototype; shrinking keeps the first channels as they were.
    ResizeChannels(list, 3, MakeBuf({7}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(ToVec(list[2]), (Values{7}));
    ResizeChannels(list, 1, MakeBuf({7}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(ToVec(list[0]), (Values{1, 2}));

    ChannelList copy;
    PushChannelCopy(copy, MakeBuf({5, 5, 5, 5}));
    PushChannelCopy(copy, MakeBuf({6}));
    const double* storage = copy[0].Get();
    // The destination is trimmed to the source's channel count and the surviving channel's storage
    // is reused, yet it is a copy independent of the source.
    CopyChannels(copy, list);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(ToVec(copy[0]), (Values{1, 2}));
    EXPECT_EQ(copy[0].Get(), storage); // the existing storage is reused
    list[0][1] = -1;
    EXPECT_EQ(copy[0][1], 2.0);

    ChannelList longer;
    PushChannelCopy(longer, MakeBuf({1}));
    PushChannelCopy(longer, MakeBuf({2, 3}));
    // Copying from a longer list adds the channels the destination lacked.
    CopyChannels(copy, longer);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(ToVec(copy[1]), (Values{2, 3}));
}

} // namespace
