// SPDX-License-Identifier: MIT
// The block path: fade-in after a reset, mono fold, output gain, unconnected channels and
// input that is not a number. With both mixes at 0 and 0 dB of gain the plugin must output
// exactly what the bare STFT engine outputs, which several tests use as their reference.
#include "SubraHarness.h"

#include "Conversions.h"
#include "ParamSmoother.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr int kN = 2048; // buffer length at 44.1 kHz

using Signal = SubraHarness::Signal;

SubraHarness::Setup DrySetup()
{
    SubraHarness::Setup setup;
    setup.params = {{Subra::kPhantomMix, 0.0}, {Subra::kSubMix, 0.0}};
    return setup;
}

/// A dry plugin whose mix ramps have settled to zero, freshly reset.
std::unique_ptr<SubraHarness> SettledDryPlugin()
{
    std::unique_ptr<SubraHarness> host(new SubraHarness(DrySetup()));
    const Signal warm = MakeTones({{97.0, 0.3}}, 44100.0, 4 * kN);
    host->Render({warm, warm}, 512);
    host->plugin->HandleReset();
    return host;
}

Signal Stereo(double f, double a, size_t n, double phase)
{
    return MakeTones({{f, a}}, 44100.0, n, phase);
}

/// What the plugin's engine receives after a reset: the first block's first half faded in.
std::vector<Signal> FadedIn(std::vector<Signal> in, int firstBlock)
{
    FwTypedBuf<double> hann;
    MakeHann(firstBlock, hann);
    for (Signal& s : in)
        for (int i = 0; i < firstBlock / 2; ++i)
            s[static_cast<size_t>(i)] *= hann[i];
    return in;
}
} // namespace

TEST(SubraBlock, FirstBlockAfterResetFadesInOverItsFirstHalf)
{
    struct Row
    {
        int firstBlock;
        bool faded;
    };
    // A 1-sample block has no first half: it is not faded, and it disarms the fade.
    const Row rows[] = {{512, true}, {100, true}, {1, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.firstBlock);
        std::unique_ptr<SubraHarness> host = SettledDryPlugin();
        const size_t n = 4 * kN;
        const std::vector<Signal> in = {Stereo(110.0, 0.5, n, 0.0), Stereo(220.0, 0.25, n, 1.0)};

        BareEngine reference(kN, 44100.0, 2);
        std::vector<Signal> expected =
            reference.Render(row.faded ? FadedIn(in, row.firstBlock) : in, 512);

        // The plugin renders the first block at its own size, the rest in blocks of 512.
        std::vector<Signal> first = {Signal(in[0].begin(), in[0].begin() + row.firstBlock),
                                     Signal(in[1].begin(), in[1].begin() + row.firstBlock)};
        std::vector<Signal> rest = {Signal(in[0].begin() + row.firstBlock, in[0].end()),
                                    Signal(in[1].begin() + row.firstBlock, in[1].end())};
        std::vector<Signal> out = host->Render(first, row.firstBlock);
        std::vector<Signal> tail = host->Render(rest, 512);
        for (int c = 0; c < 2; ++c)
        {
            out[c].insert(out[c].end(), tail[c].begin(), tail[c].end());
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(out[c][i], expected[c][i]) << "channel " << c << " sample " << i;
        }
    }
}

TEST(SubraBlock, MonoOutFoldsAndDuplicates)
{
    struct Row
    {
        const char* what;
        double rightSign;
    };
    const Row rows[] = {{"opposite channels fold to silence", -1.0}, {"different channels", 0.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SubraHarness::Setup setup; // defaults: phantom mix 50 %, so the engines are active
        setup.params = {{Subra::kMonoOut, 1.0}, {Subra::kSubMix, 100.0}};
        SubraHarness host(setup);
        const size_t n = 6 * kN;
        Signal left = MakeTones({{80.0, 0.5}, {160.0, 0.2}}, 44100.0, n);
        Signal right = left;
        for (size_t i = 0; i < n; ++i)
            right[i] = row.rightSign == 0.0 ? 0.3 * std::sin(0.05 * i) : -left[i];

        std::vector<Signal> out = host.Render({left, right}, 512);
        double energy = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_EQ(out[0][i], out[1][i]) << i;
            energy += out[0][i] * out[0][i];
        }
        if (row.rightSign < 0.0)
            EXPECT_EQ(energy, 0.0);
        else
            EXPECT_GT(energy, 1.0);
    }
}

TEST(SubraBlock, MonoOutChangeResetsAtTheNextBlock)
{
    SubraHarness host(DrySetup());
    const size_t n = 4 * kN;
    const Signal tone = Stereo(150.0, 0.5, n, 0.0);
    std::vector<Signal> out = host.Render({tone, tone}, 512);
    double before = 0.0;
    for (size_t i = n - 512; i < n; ++i)
        before += std::fabs(out[0][i]);
    EXPECT_GT(before, 10.0);

    host.Set(Subra::kMonoOut, 1.0);
    // The reset restarts the latency: the next buffer length of output is silent, then the
    // signal comes back (faded in).
    out = host.Render({tone, tone}, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kN; ++i)
            ASSERT_EQ(out[c][static_cast<size_t>(i)], 0.0) << i;
    double after = 0.0;
    for (size_t i = n - 512; i < n; ++i)
        after += std::fabs(out[0][i]);
    EXPECT_GT(after, 10.0);
}

TEST(SubraBlock, OutputGainRampsPerSampleAndSnaps)
{
    std::unique_ptr<SubraHarness> host = SettledDryPlugin();
    const size_t n = 12 * kN;
    const std::vector<Signal> in = {Stereo(300.0, 0.5, n, 0.3), Stereo(450.0, 0.5, n, 0.7)};
    BareEngine reference(kN, 44100.0, 2);
    const std::vector<Signal> dry = reference.Render(FadedIn(in, 512), 512);

    // 0 dB until sample 3 N, then -12 dB: the gain glides by the one-pole step per sample.
    const size_t change = 3 * kN;
    std::vector<Signal> out = host->Render({Signal(in[0].begin(), in[0].begin() + change),
                                            Signal(in[1].begin(), in[1].begin() + change)},
                                           512);
    host->Set(Subra::kOutGain, -12.0);
    std::vector<Signal> tail = host->Render(
        {Signal(in[0].begin() + change, in[0].end()), Signal(in[1].begin() + change, in[1].end())},
        333);
    ParamSmoother gain(10, 1.0, 0.999);
    gain.Step(); // leave the jump of the first target behind
    gain.SetTarget(DbToAmp(-12.0));
    bool snapped = false;
    for (int c = 0; c < 2; ++c)
        out[c].insert(out[c].end(), tail[c].begin(), tail[c].end());
    for (size_t i = 0; i < n; ++i)
    {
        if (i >= change)
        {
            gain.Step();
            snapped = snapped || gain.Get() == DbToAmp(-12.0);
        }
        const double g = i >= change ? gain.Get() : 1.0;
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(out[c][i], dry[c][i] * g) << "channel " << c << " sample " << i;
    }
    EXPECT_TRUE(snapped);
    // One time constant (1000 samples) after the change, 1/e of the step is left.
    ParamSmoother probe(10, 1.0, 0.999);
    probe.Step();
    probe.SetTarget(0.25);
    for (int i = 0; i < 1000; ++i)
        probe.Step();
    EXPECT_NEAR(probe.Get(), 0.25 + 0.75 * std::pow(0.999, 1000), 1e-12);
}

TEST(SubraBlock, UnconnectedChannelsAreNotReadAndMissingInputIsSilence)
{
    struct Row
    {
        const char* what;
        int nIn, nOut;
        double expected; // in every output sample
    };
    const double sentinel = 12345.0;
    const Row rows[] = {{"no outputs", 2, 0, sentinel}, {"no inputs", 0, 2, 0.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SubraHarness::Setup setup;
        setup.nIn = row.nIn;
        setup.nOut = row.nOut;
        SubraHarness host(setup);
        Signal in(512, 0.5), outL(512, sentinel), outR(512, sentinel);
        double* inPtrs[2] = {in.data(), in.data()};
        double* outPtrs[2] = {outL.data(), outR.data()};
        for (int block = 0; block < 8; ++block)
            host.plugin->RenderDouble(inPtrs, outPtrs, 512);
        for (size_t i = 0; i < 512; ++i)
        {
            ASSERT_EQ(outL[i], row.expected);
            ASSERT_EQ(outR[i], row.expected);
        }
    }
}

TEST(SubraBlock, DisconnectedInputFadesToSilenceInsteadOfRepeatingTheLastBlock)
{
    // Through the float path, as a host binding renders: the output buffers are the plugin's
    // own channel buffers, which a skipped block would leave holding the block before.
    SubraHarness host(SubraHarness::Setup{});
    const Signal tone = MakeTones({{70.0, 0.4}, {140.0, 0.2}}, 44100.0, 4 * kN);
    std::vector<float> inL(512), inR(512), outL(512), outR(512);
    const float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    for (size_t pos = 0; pos < tone.size(); pos += 512)
    {
        for (size_t i = 0; i < 512; ++i)
            inL[i] = inR[i] = static_cast<float>(tone[pos + i]);
        host.plugin->RenderFloat(ins, outs, 512);
    }
    host.plugin->SetConnections(0, 2);
    // The engine's tail (latency plus one transform frame) plays out, then nothing is left.
    for (int block = 0; block < 2 * (2 * kN) / 512; ++block)
        host.plugin->RenderFloat(ins, outs, 512);
    for (int block = 0; block < 4; ++block)
    {
        host.plugin->RenderFloat(ins, outs, 512);
        for (size_t i = 0; i < 512; ++i)
        {
            ASSERT_LT(std::fabs(outL[i]), 1e-9f) << "block " << block << " sample " << i;
            ASSERT_LT(std::fabs(outR[i]), 1e-9f) << "block " << block << " sample " << i;
        }
    }
}

TEST(SubraBlock, NonFiniteInputEntersAsSilence)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SubraHarness::Setup setup; // defaults plus the sub-octave: every filter is in use
    setup.params = {{Subra::kSubMix, 100.0}, {Subra::kPhantomMix, 100.0}};
    SubraHarness poisoned(setup), clean(setup);

    const size_t n = 10 * kN;
    std::vector<Signal> in = {MakeTones({{60.0, 0.5}, {120.0, 0.2}}, 44100.0, n),
                              MakeTones({{75.0, 0.4}}, 44100.0, n)};
    std::vector<Signal> cleaned = in;
    const size_t bad[] = {3000, 3001, 3100, 4000};
    for (size_t i : bad)
    {
        in[0][i] = nan;
        in[1][i] = (i % 2) ? inf : -inf;
        cleaned[0][i] = cleaned[1][i] = 0.0;
    }
    const std::vector<Signal> out = poisoned.Render(in, 512);
    const std::vector<Signal> expected = clean.Render(cleaned, 512);
    double energy = 0.0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_TRUE(std::isfinite(out[c][i])) << i;
            ASSERT_EQ(out[c][i], expected[c][i]) << i;
            energy += out[c][i] * out[c][i];
        }
    EXPECT_GT(energy, 100.0); // the audio after the bad block comes through
}

TEST(SubraBlock, FirstFramesUseTheMixesSetBeforeRendering)
{
    // Mixes set by the host before the first render (and values standing at a reset) apply
    // from the first frame, without a glide from other values: with both at 0 the output is
    // the bare engine's from the very first sample.
    struct Row
    {
        const char* what;
        bool resetFirst;
    };
    const Row rows[] = {{"after construction", false}, {"after a reset", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SubraHarness host(DrySetup());
        if (row.resetFirst)
        {
            const Signal warm = MakeTones({{97.0, 0.3}}, 44100.0, 4 * kN);
            host.Render({warm, warm}, 512);
            host.Set(Subra::kPhantomMix, 80.0);
            host.Render({warm, warm}, 512);
            host.Set(Subra::kPhantomMix, 0.0);
            host.plugin->HandleReset();
        }
        const size_t n = 4 * kN;
        const std::vector<Signal> in = {MakeTones({{60.0, 0.5}, {240.0, 0.2}}, 44100.0, n),
                                        MakeTones({{90.0, 0.4}}, 44100.0, n)};
        const std::vector<Signal> out = host.Render(in, 512);
        const std::vector<Signal> expected =
            BareEngine(kN, 44100.0, 2).Render(FadedIn(in, 512), 512);
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(out[c][i], expected[c][i]) << "channel " << c << " sample " << i;
    }
}

TEST(SubraBlock, BlockSizeDoesNotChangeTheOutput)
{
    SubraHarness::Setup setup;
    setup.params = {{Subra::kSubMix, 70.0}, {Subra::kPhantomMix, 90.0}, {Subra::kOutGain, -3.0}};
    const size_t n = 6 * kN;
    const std::vector<Signal> in = {MakeTones({{55.0, 0.5}, {110.0, 0.25}}, 44100.0, n),
                                    MakeTones({{82.0, 0.5}}, 44100.0, n)};
    SubraHarness reference(setup);
    const std::vector<Signal> expected = reference.Render(in, 512);
    // The fade-in depends on the first block's length, so every run starts with one block of
    // 512 and continues with its own block size.
    const std::vector<Signal> head = {Signal(in[0].begin(), in[0].begin() + 512),
                                      Signal(in[1].begin(), in[1].begin() + 512)};
    const std::vector<Signal> rest = {Signal(in[0].begin() + 512, in[0].end()),
                                      Signal(in[1].begin() + 512, in[1].end())};
    for (int block : {1, 100, 777, 4096})
    {
        SCOPED_TRACE(block);
        SubraHarness host(setup);
        std::vector<Signal> out = host.Render(head, 512);
        const std::vector<Signal> tail = host.Render(rest, block);
        for (int c = 0; c < 2; ++c)
        {
            out[c].insert(out[c].end(), tail[c].begin(), tail[c].end());
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(out[c][i], expected[c][i]) << i;
        }
    }
}
