// SPDX-License-Identifier: MIT
#include "FftProcessObj16.h"
#include "MultichannelProcessObj.h"
#include "ProcessObj.h"
#include "WindowType.h"

#include "BufTestUtil.h"
#include "StftTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>

namespace
{

// The plugin's configuration: Hann analysis, Hann synthesis normalised by the overlap-add gain
// of the squared window, overlap 4.
void UsePluginWindows(FftProcessObj16& engine, bool skipInverse)
{
    engine.SetAnalysisWindow(-1, kWindowHann);
    engine.SetSynthesisWindow(-1, kWindowHann);
    engine.SetSkipInverse(-1, skipInverse);
}

// Gain that the overlap-added Hann x (Hann / G) frames give sample m of the reconstruction, with
// frames starting every hop from sample 0: G = 1.5 (N - 1) / N is the overlap-add gain of the
// squared symmetric window with overlap 4.
Signal PluginGain(int n, int length)
{
    const int hop = n / 4;
    const double g = 1.5 * (n - 1) / n;
    Signal gain(static_cast<size_t>(length), 0.0);
    for (int m = 0; m < length; ++m)
        for (int f = 0; f * hop <= m; ++f)
        {
            const int p = m - f * hop;
            if (p < n)
                gain[m] += HannAt(p, n) * HannAt(p, n) / g;
        }
    return gain;
}

class PassThrough : public ::testing::TestWithParam<bool>
{
};

TEST_P(PassThrough, OutputIsTheInputDelayedByNTimesTheWindowsGain)
{
    const bool skipInverse = GetParam();
    const int n = 2048, hop = n / 4, total = 6 * n;
    FftProcessObj16 engine({}, 1, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(engine, skipInverse);
    EXPECT_EQ(engine.LatencyFor(512), n);
    EXPECT_EQ(engine.LatencyFor(1), n);

    const Signal x = Noise(total, 11u);
    const Signal y = RunStream(engine, {x}, 512)[0];
    ASSERT_EQ(y.size(), x.size());
    const Signal gain = PluginGain(n, total);

    for (int t = 0; t < n; ++t)
        ASSERT_EQ(y[t], 0.0) << "latency sample " << t;
    double ripple = 0.0;
    for (int t = n; t < total; ++t)
    {
        ASSERT_NEAR(y[t], x[t - n] * gain[t - n], 1e-12) << "sample " << t;
        if (t >= 2 * n - hop)
            ripple = std::max(ripple, std::fabs(gain[t - n] - 1.0));
    }
    // Once all four frames overlap, the symmetric windows leave only a small ripple: the output
    // is the delayed input within that ripple.
    EXPECT_LT(ripple, 1e-4);
    EXPECT_GT(ripple, 1e-6);
    for (int t = 2 * n - hop; t < total; ++t)
        ASSERT_LE(std::fabs(y[t] - x[t - n]), ripple * std::fabs(x[t - n]) + 1e-12);
    // Before that, the reconstruction rises in over N - hop samples.
    EXPECT_LT(gain[hop / 2], 0.5);
}

INSTANTIATE_TEST_SUITE_P(SkipInverseOrNot, PassThrough, ::testing::Bool());

TEST(FftProcessObj16, BlockSizeDoesNotChangeTheOutputStream)
{
    const int n = 2048, total = 9 * n + 123;
    const std::vector<Signal> x = {Noise(total, 21u), Noise(total, 22u)};
    for (bool skipInverse : {true, false})
    {
        std::vector<std::vector<Signal>> streams;
        for (int blockSize : {512, 1, 777, 5000})
        {
            FftProcessObj16 engine({}, 2, 0, {n, 4, 1, 48000.0});
            UsePluginWindows(engine, skipInverse);
            streams.push_back(RunStream(engine, x, blockSize));
        }
        for (size_t i = 1; i < streams.size(); ++i)
            EXPECT_EQ(streams[i], streams[0]) << "block size case " << i;
        EXPECT_NE(streams[0][0], streams[0][1]); // the channels stay apart
    }
}

// Announcing a block size resizes the FIFOs' storage while they hold samples (a host may change
// its block size between two renders): what they hold must go on, so the stream is the one
// that no announcement gives.
TEST(FftProcessObj16, AnnouncedBlockSizesKeepTheStream)
{
    const int n = 2048, total = 8 * n;
    const std::vector<Signal> x = {Noise(total, 23u), Noise(total, 24u)};
    FftProcessObj16 plain({}, 2, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(plain, true);
    const std::vector<Signal> expected = RunStream(plain, x, 300);

    FftProcessObj16 engine({}, 2, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(engine, true);
    std::vector<Signal> got(2);
    int start = 0;
    // Larger than the frame, as small as a sample, back to a usual size; each announced while
    // the FIFOs hold the samples of the blocks before.
    for (int block : {4096, 1, 512, 300})
    {
        engine.SetMaxBlockSize(block);
        const int end = std::min(total, start + 2 * n + 100);
        std::vector<Signal> part(2);
        for (size_t c = 0; c < 2; ++c)
            part[c].assign(x[c].begin() + start, x[c].begin() + end);
        const std::vector<Signal> out = RunStream(engine, part, block);
        for (size_t c = 0; c < 2; ++c)
            got[c].insert(got[c].end(), out[c].begin(), out[c].end());
        start = end;
    }
    ASSERT_EQ(start, total);
    EXPECT_EQ(got, expected);
}

// Reads the first `reads` bins of each spectrum it is handed and keeps them.
class BinReader : public ProcessObj
{
public:
    BinReader(const StftGeometry& g, int reads) : ProcessObj(g), reads(reads) {}
    void OnSpectrum(FwTypedBuf<double>* spectrum, FwTypedBuf<double>* /*sc*/) override
    {
        seen.emplace_back(spectrum->Get(), spectrum->Get() + spectrum->GetSize());
    }
    int SpectrumBinsRead(int bins) const override { return std::min(bins, reads); }

    const int reads;
    std::vector<std::vector<double>> seen; // every hop's spectrum, interleaved
};

// With the inverse skipped the bins are put in order only as far as they are read; with the
// inverse, or a multichannel processor that may read any bin, all of them.
TEST(FftProcessObj16, SpectrumBinsAreInOrderAsFarAsAnyoneReadsThem)
{
    const StftGeometry g{256, 4, 1, 44100.0};
    const Signal x = Noise(6 * g.bufferSize, 51u);
    const auto run = [&](int reads, bool skipInverse, bool multi) {
        BinReader reader(g, reads);
        MultichannelProcessObj anyBin;
        FftProcessObj16 engine({&reader}, 1, 0, g);
        engine.SetSkipInverse(-1, skipInverse);
        if (multi)
            engine.AddMultichannelProcessor(&anyBin);
        RunStream(engine, {x}, 100);
        return reader.seen;
    };
    const auto all = run(g.bufferSize, false, false);
    ASSERT_GE(all.size(), 4u);
    const struct
    {
        int reads;
        bool skipInverse, multi;
        int inOrder; // bins that must equal the full spectrum's
    } cases[] = {
        {40, true, false, 40}, {40, false, false, 256}, {40, true, true, 256}, {0, true, false, 0}};
    for (const auto& c : cases)
    {
        const auto seen = run(c.reads, c.skipInverse, c.multi);
        ASSERT_EQ(seen.size(), all.size());
        for (size_t hop = 0; hop < all.size(); ++hop)
            for (int i = 0; i < 2 * c.inOrder; ++i)
                ASSERT_EQ(seen[hop][i], all[hop][i]) << c.reads << " bins read, hop " << hop;
    }
    // Bins nobody reads are really left out, or this test could not tell.
    const auto partial = run(40, true, false);
    EXPECT_NE(partial.back(), all.back());
}

TEST(FftProcessObj16, OversampledTransformReconstructsTheSameSignal)
{
    const int n = 512, total = 8 * n;
    const Signal x = Noise(total, 31u);
    std::vector<Signal> out;
    for (int oversampling : {1, 2, 4})
    {
        FftProcessObj16 engine({}, 1, 0, {n, 4, oversampling, 44100.0});
        UsePluginWindows(engine, false);
        out.push_back(RunStream(engine, {x}, 100)[0]);
    }
    for (int t = 0; t < total; ++t)
    {
        ASSERT_NEAR(out[1][t], out[0][t], 1e-12) << "sample " << t;
        ASSERT_NEAR(out[2][t], out[0][t], 1e-12) << "sample " << t;
    }
}

TEST(FftProcessObj16, MissingChannelIsIdleAndDoesNotSilenceTheOthers)
{
    const int n = 1024, block = 256, total = 6 * n;
    const Signal x = Noise(total, 41u);
    FftProcessObj16 stereo({}, 2, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(stereo, true);
    const Signal reference = RunStream(stereo, {x, x}, block)[0];

    FftProcessObj16 engine({}, 2, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(engine, true);
    ChannelList in(1), out(2);
    Signal left, right;
    int delivered = 0;
    for (int start = 0; start < total; start += block)
    {
        in[0] = MakeBuf(Signal(x.begin() + start, x.begin() + start + block));
        out[1] = MakeBuf(Signal(block, 9.0));
        if (engine.ProcessBlock(in, nullptr, &out))
            ++delivered;
        left.insert(left.end(), out[0].Get(), out[0].Get() + block);
        right.insert(right.end(), out[1].Get(), out[1].Get() + block);
    }
    EXPECT_EQ(left, reference);
    EXPECT_EQ(right, Signal(total, 0.0));
    EXPECT_EQ(delivered, (total - n) / block); // every block after the latency
}

TEST(FftProcessObj16, ExtraInputAndSideChainBlocksAreIgnored)
{
    // More blocks than the engine has channels: the surplus has nowhere to go and must not be
    // written past the engine's channels.
    const int n = 512, block = 128, total = 4 * n;
    const Signal x = Noise(total, 45u), other = Noise(total, 46u);
    FftProcessObj16 single({}, 1, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(single, true);
    const Signal reference = RunStream(single, {x}, block)[0];

    FftProcessObj16 engine({}, 1, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(engine, true);
    ChannelList in(3), scIn(2), out(1);
    Signal y;
    for (int start = 0; start < total; start += block)
    {
        in[0] = MakeBuf(Signal(x.begin() + start, x.begin() + start + block));
        in[1] = MakeBuf(Signal(other.begin() + start, other.begin() + start + block));
        in[2] = in[1];
        scIn[0] = in[1];
        scIn[1] = in[1];
        engine.ProcessBlock(in, &scIn, &out);
        y.insert(y.end(), out[0].Get(), out[0].Get() + block);
    }
    EXPECT_EQ(y, reference);
}

TEST(FftProcessObj16, ResetRestartsTheLatencyAndForgetsThePast)
{
    const int n = 1024, total = 5 * n;
    const Signal before = Noise(3 * n + 77, 51u), x = Noise(total, 52u);
    FftProcessObj16 used({}, 1, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(used, false);
    RunStream(used, {before}, 300);
    used.Configure({n, 4, 1, 44100.0});

    FftProcessObj16 fresh({}, 1, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(fresh, false);
    EXPECT_EQ(RunStream(used, {x}, 300), RunStream(fresh, {x}, 300));
}

// The engine keeps the merged geometry and hands that same geometry to every processing object,
// so no part of the signal path can answer with another.
TEST(FftProcessObj16, ConfigureMergesTheGeometryAndHandsItToEveryProcessor)
{
    ProcessObj left({2048, 4, 1, 44100.0}), right({512, 2, 2, 8000.0});
    FftProcessObj16 engine({&left, &right}, 2, 0, {2048, 4, 1, 44100.0});
    const StftGeometry start{2048, 4, 1, 44100.0};
    EXPECT_EQ(left.GetGeometry(), start);
    EXPECT_EQ(right.GetGeometry(), start);

    const struct
    {
        StftGeometry update, expected;
    } steps[] = {
        {{0, -1, 0, 0.0}, {2048, 4, 1, 44100.0}},
        {{4096, 0, 0, 96000.0}, {4096, 4, 1, 96000.0}},
        {{0, 2, 2, -1.0}, {4096, 2, 2, 96000.0}},
    };
    for (const auto& step : steps)
    {
        engine.Configure(step.update);
        EXPECT_EQ(engine.GetGeometry(), step.expected);
        EXPECT_EQ(left.GetGeometry(), step.expected);
        EXPECT_EQ(right.GetGeometry(), step.expected);
        EXPECT_EQ(engine.LatencyFor(100), step.expected.bufferSize);
    }
}

TEST(FftProcessObj16, NoInputChannelsRunsOnSilenceOfTheOutputsShape)
{
    const int n = 512, block = 128;
    FftProcessObj16 engine({}, 2, 0, {n, 4, 1, 44100.0});
    UsePluginWindows(engine, false);
    ChannelList none, out(2);
    int delivered = 0;
    for (int b = 0; b < 10; ++b)
    {
        out[0] = MakeBuf(Signal(block, 3.0));
        out[1] = MakeBuf(Signal(block, -3.0));
        if (engine.ProcessBlock(none, nullptr, &out))
            ++delivered;
        EXPECT_EQ(ToVec(out[0]), Signal(block, 0.0));
        EXPECT_EQ(ToVec(out[1]), Signal(block, 0.0));
    }
    EXPECT_EQ(delivered, 10 - n / block);
    EXPECT_TRUE(engine.ProcessBlock(none, nullptr, nullptr)); // nothing in, nowhere to go
}

TEST(FftProcessObj16, UnusualGeometriesNeitherHangNorOverrun)
{
    const struct
    {
        int n, overlap, oversampling;
    } cases[] = {
        {2, 4, 1},     // overlap beyond the frame: the hop stays one sample
        {1000, 4, 1},  // not a transform size: the transform is skipped, not over-read
        {16384, 4, 4}, // transform of 65536 points is beyond the tables
        {0, 4, 1},     // no frame length at all: silence
        {64, 3, 1},    // a window whose overlap-add sum is not constant
    };
    for (const auto& c : cases)
    {
        FftProcessObj16 engine({}, 1, 0, {c.n, c.overlap, c.oversampling, 44100.0});
        UsePluginWindows(engine, false);
        const int total = std::max(4 * c.n, 64);
        const Signal y = RunStream(engine, {Noise(total, 61u)}, 1000)[0];
        ASSERT_EQ(static_cast<int>(y.size()), total);
        for (double v : y)
            ASSERT_TRUE(std::isfinite(v)) << "n = " << c.n;
    }
}

} // namespace
