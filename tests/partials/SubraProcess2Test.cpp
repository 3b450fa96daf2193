// SPDX-License-Identifier: MIT
#include "SubraProcess2.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using Partial = PartialTracker4::Partial;
constexpr double kRate = 44100.0;
constexpr int kN = 2048;
constexpr int kHop = 512;
constexpr double kSixDb = 1.9952623149688522;

Partial Lowest(double freq, double ampDb)
{
    Partial p;
    p.freq = freq;
    p.ampDb = ampDb;
    p.id = 17;
    p.wasAlive = true;
    return p;
}

std::unique_ptr<SubraProcess2> MakeEngine()
{
    auto e = std::make_unique<SubraProcess2>(StftGeometry{kN, 4, 1, kRate});
    e->SetThresholdDb(-100.0);
    return e;
}

FwTypedBuf<double> RandomFrame(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-0.5, 0.5);
    FwTypedBuf<double> f;
    f.Resize(kN);
    for (int i = 0; i < kN; ++i)
        f[i] = d(rng);
    return f;
}

// One hop of the engine: the spectrum of `signal`, then `frame` as the frame to overlap-add.
FwTypedBuf<double> RunHop(SubraProcess2& e, const FwTypedBuf<double>& signal,
                          FwTypedBuf<double> frame)
{
    FwTypedBuf<double> spectrum = testsig::EngineSpectrum(signal);
    e.OnSpectrum(&spectrum, nullptr);
    e.OnResultPreOverlapAdd(&frame, nullptr);
    return frame;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Synthesized partial lists

TEST(SubraProcess2, PhantomSeriesFromTheLowestPartial)
{
    struct Case
    {
        const char* what;
        double f0, ampDb, phantomFreq;
        bool adaptive;
        std::vector<double> freqs;
        std::vector<double> levels; // empty: only the frequencies are checked
    };
    const std::vector<Case> cases = {
        {"100 Hz, PhantomFreq 20",
         100.0,
         -20.0,
         20.0,
         false,
         {125, 150, 175, 200, 225, 250, 275, 300, 325, 350},
         {-20.0, -26.31, -31.65, -36.27, -40.35, -44.0, -47.3, -50.31, -53.08, -55.65}},
        {"100 Hz, adaptive",
         100.0,
         -20.0,
         20.0,
         true,
         {200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100},
         {}},
        {"15 Hz below PhantomFreq 20",
         15.0,
         -20.0,
         20.0,
         false,
         {45, 75, 105, 135, 165, 195, 225, 255, 285, 315},
         {}},
        {"100 Hz, PhantomFreq 100",
         100.0,
         -10.0,
         100.0,
         false,
         {300, 500, 700, 900, 1100, 1300, 1500, 1700, 1900, 2100},
         {}},
        {"500 Hz, PhantomFreq 60",
         500.0,
         -10.0,
         60.0,
         false,
         {562.5, 625, 687.5, 750, 812.5, 875, 937.5, 1000, 1062.5, 1125},
         {}},
    };
    for (const Case& c : cases)
    {
        auto e = MakeEngine();
        e->SetPhantomFreq(c.phantomFreq);
        e->SetAdaptivePhantom(c.adaptive);
        std::vector<Partial> q;
        e->MakePhantomPartials({Lowest(c.f0, c.ampDb), Lowest(c.f0 * 3.3, -5.0)}, q);
        ASSERT_EQ(q.size(), 10u) << c.what;
        for (size_t k = 0; k < q.size(); ++k)
        {
            EXPECT_NEAR(q[k].freq, c.freqs[k], 1e-9) << c.what << ", harmonic " << k;
            EXPECT_EQ(q[k].id, 20000 + 10000 * static_cast<std::int64_t>(k)) << c.what;
            // 24 dB per octave of the ratio to the first harmonic.
            const double expected = c.ampDb - 24.0 * std::log2(q[k].freq / q[0].freq);
            EXPECT_NEAR(q[k].ampDb, expected, 1e-9) << c.what << ", harmonic " << k;
            if (!c.levels.empty())
            {
                EXPECT_NEAR(q[k].ampDb, c.levels[k], 0.01) << c.what << ", harmonic " << k;
            }
        }
    }
}

TEST(SubraProcess2, SubOctaveBelowTheLowestPartialCappedAtZeroDb)
{
    struct Case
    {
        int order;
        double ampDb;
        double freq, level;
    };
    for (const Case c :
         {Case{1, -30.0, 50.0, -6.0}, Case{2, -30.0, 25.0, 0.0}, Case{4, -90.0, 6.25, 0.0},
          Case{3, -90.0, 12.5, -18.0}, Case{0, -30.0, 100.0, -30.0}})
    {
        auto e = MakeEngine();
        e->SetSubOrder(c.order);
        std::vector<Partial> r;
        e->MakeSubPartials({Lowest(100.0, c.ampDb), Lowest(180.0, -3.0)}, r);
        ASSERT_EQ(r.size(), 1u) << "order " << c.order;
        EXPECT_NEAR(r[0].freq, c.freq, 1e-12) << "order " << c.order;
        EXPECT_NEAR(r[0].ampDb, c.level, 1e-12) << "order " << c.order;
        EXPECT_EQ(r[0].id, 20000);
    }
}

TEST(SubraProcess2, NothingFromAFundamentalAbove500HzOrFromNoPartial)
{
    auto e = MakeEngine();
    std::vector<Partial> q{Lowest(1.0, 0.0)};
    std::vector<Partial> r{Lowest(1.0, 0.0)};
    for (const std::vector<Partial>& tracked : {std::vector<Partial>{},
                                                std::vector<Partial>{Lowest(510.0, -10.0)},
                                                {Lowest(500.01, -10.0)}})
    {
        e->MakePhantomPartials(tracked, q);
        e->MakeSubPartials(tracked, r);
        EXPECT_TRUE(q.empty());
        EXPECT_TRUE(r.empty());
    }
    e->MakePhantomPartials({Lowest(500.0, -10.0)}, q);
    EXPECT_EQ(q.size(), 10u);
}

// A PhantomFreq the knob cannot reach (0 or below) must not hang the halving.
TEST(SubraProcess2, PhantomSpacingTerminatesForAnyPhantomFreq)
{
    for (double pf : {0.0, -5.0, 1e-300})
    {
        auto e = MakeEngine();
        e->SetPhantomFreq(pf);
        std::vector<Partial> q;
        e->MakePhantomPartials({Lowest(100.0, -20.0)}, q);
        EXPECT_EQ(q.size(), 10u) << pf;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame path

TEST(SubraProcess2, SpectrumIsAnalysedNotChanged)
{
    auto e = MakeEngine();
    FwTypedBuf<double> spectrum =
        testsig::EngineSpectrum(testsig::Sines(kN, kRate, {{100.0, 0.1}}));
    const FwTypedBuf<double> before = spectrum;
    e->OnSpectrum(&spectrum, nullptr);
    ASSERT_EQ(spectrum.GetSize(), before.GetSize());
    for (int i = 0; i < spectrum.GetSize(); ++i)
        ASSERT_EQ(spectrum[i], before[i]);
    ASSERT_EQ(e->GetTracker().GetCurrentPartials().size(), 0u); // first frame: nothing yet
    e->OnSpectrum(&spectrum, nullptr);
    std::vector<Partial> tracked;
    e->GetTracker().GetTrackedPartials(tracked);
    ASSERT_FALSE(tracked.empty());
    EXPECT_NEAR(tracked[0].freq, 100.0, 1.0);
}

// With no partial the frame only gains its own low band, ramped from the previous PhantomMix
// (x 10^(6/20)) to the new one; the ramp carries on across a reset.
TEST(SubraProcess2, LowBandRampsWithPhantomMix)
{
    auto e = MakeEngine();
    const FwTypedBuf<double> silence = testsig::Zeros(kN);
    const FwTypedBuf<double> in = RandomFrame(3);
    IIRFilterLow12dB lp;
    lp.Init(500.0, kRate);

    struct Step
    {
        double mix;
        bool resetBefore;
        double from, to;
    };
    // The first frame, and the first after a reset, start at the mix set by then; later
    // changes glide across the hop.
    for (const Step s :
         {Step{1.0, false, kSixDb, kSixDb}, Step{0.2, false, kSixDb, 0.2 * kSixDb},
          Step{0.7, true, 0.7 * kSixDb, 0.7 * kSixDb}, Step{1.0, false, 0.7 * kSixDb, kSixDb}})
    {
        if (s.resetBefore)
        {
            e->Configure({kN, 4, 1, kRate});
            lp.Init(500.0, kRate);
        }
        e->SetPhantomMix(s.mix);
        const FwTypedBuf<double> out = RunHop(*e, silence, in);
        for (int i = 0; i < kN; ++i)
        {
            const double gain = s.from + i * (s.to - s.from) / (kN - 1);
            ASSERT_NEAR(out[i], in[i] + gain * lp.Process(in[i]), 1e-12)
                << "mix " << s.mix << ", sample " << i;
        }
    }
}

// PhantomMix 0.5 to 1.0: the phantom gain goes from 0.25 to 1 across the hop, and only the
// first hop of the frame carries phantom samples.
TEST(SubraProcess2, PhantomGainIsTheSquaredMixRampedOverTheHop)
{
    auto e = MakeEngine();
    const FwTypedBuf<double> sine = testsig::Sines(kN, kRate, {{100.0, 0.1}});
    const FwTypedBuf<double> silence = testsig::Zeros(kN);
    e->SetPhantomMix(0.0);
    RunHop(*e, sine, silence); // the tracker's first frame: nothing to synthesize yet
    e->SetPhantomMix(0.5);
    RunHop(*e, sine, silence);

    // An independent synthesizer fed the same lists gives the unscaled phantom signal.
    std::vector<Partial> tracked;
    e->GetTracker().GetTrackedPartials(tracked);
    ASSERT_FALSE(tracked.empty());
    std::vector<Partial> q;
    e->MakePhantomPartials(tracked, q);
    SineSynth2 reference(kN, 4, kRate);
    reference.SetPartials(q);
    FwTypedBuf<double> unscaled;
    reference.ComputeSamples(unscaled);

    FwTypedBuf<double> spectrum = testsig::EngineSpectrum(sine);
    e->OnSpectrum(&spectrum, nullptr);
    e->SetPhantomMix(1.0);
    FwTypedBuf<double> out = silence;
    e->OnResultPreOverlapAdd(&out, nullptr);
    reference.SetPartials(q);
    reference.ComputeSamples(unscaled);

    int checked = 0;
    for (int i = 0; i < kHop; ++i)
    {
        const double gain = 0.25 + i * 0.75 / (kHop - 1);
        ASSERT_NEAR(out[i], gain * unscaled[i], 1e-12) << i;
        checked += std::fabs(unscaled[i]) > 1e-3;
    }
    EXPECT_GT(checked, kHop / 2);
    for (int i = kHop; i < kN; ++i)
        ASSERT_EQ(out[i], 0.0) << i;
}

// With both mixes at 0, once the ramps from the defaults are over, the frame passes untouched.
TEST(SubraProcess2, ZeroMixesLeaveTheFrameUnchanged)
{
    auto e = MakeEngine();
    e->SetSubMix(1.0);
    e->SetSubOrder(2);
    const FwTypedBuf<double> sine = testsig::Sines(kN, kRate, {{90.0, 0.3}, {200.0, 0.1}});
    for (int hop = 0; hop < 3; ++hop)
        RunHop(*e, sine, RandomFrame(hop));
    e->SetPhantomMix(0.0);
    e->SetSubMix(0.0);
    RunHop(*e, sine, RandomFrame(10)); // the ramp down
    for (unsigned seed : {20u, 21u, 22u})
    {
        const FwTypedBuf<double> in = RandomFrame(seed);
        const FwTypedBuf<double> out = RunHop(*e, sine, in);
        ASSERT_EQ(out.GetSize(), kN);
        for (int i = 0; i < kN; ++i)
            ASSERT_EQ(out[i], in[i]) << "seed " << seed << ", sample " << i;
    }
}

// The sub-octave sine: twice the synthesized level, low-passed at 2 kHz, ramped by SubMix
// squared, again only in the first hop.
TEST(SubraProcess2, SubOctaveIsAddedWithItsMix)
{
    auto e = MakeEngine();
    e->SetPhantomMix(0.0);
    e->SetSubMix(0.0);
    e->SetSubOrder(1);
    const FwTypedBuf<double> sine = testsig::Sines(kN, kRate, {{120.0, 0.1}});
    const FwTypedBuf<double> silence = testsig::Zeros(kN);
    for (int hop = 0; hop < 4; ++hop)
        RunHop(*e, sine, silence);
    e->SetSubMix(1.0);
    RunHop(*e, sine, silence);
    const FwTypedBuf<double> out = RunHop(*e, sine, silence);

    std::vector<Partial> tracked;
    e->GetTracker().GetTrackedPartials(tracked);
    ASSERT_FALSE(tracked.empty());
    const double level = std::min(0.0, tracked[0].ampDb + 24.0);
    const double amp = 2.0 * std::pow(10.0, level / 20.0);
    double peak = 0.0;
    for (int i = 0; i < kHop; ++i)
        peak = std::max(peak, std::fabs(out[i]));
    // 60 Hz is far below the 2 kHz cutoff: the level passes within a few percent.
    EXPECT_NEAR(peak, amp, 0.05 * amp);
    for (int i = kHop; i < kN; ++i)
        ASSERT_EQ(out[i], 0.0) << i;
}

// A lowest partial above 500 Hz gives no phantom and no sub-octave: once the oscillators of an
// earlier fundamental have faded out, a silent frame stays silent.
TEST(SubraProcess2, NoSynthesisAbove500Hz)
{
    auto e = MakeEngine();
    e->SetPhantomMix(1.0);
    e->SetSubMix(1.0);
    const FwTypedBuf<double> silence = testsig::Zeros(kN);
    const FwTypedBuf<double> low = testsig::Sines(kN, kRate, {{100.0, 0.1}});
    const FwTypedBuf<double> high = testsig::Sines(kN, kRate, {{510.0, 0.1}});
    for (int hop = 0; hop < 3; ++hop)
        RunHop(*e, low, silence);

    // The 100 Hz track lingers three frames, then its oscillators fade out over one hop; only
    // the decaying tail of the sub-octave filter is left after that.
    std::vector<double> energies;
    for (int hop = 0; hop < 9; ++hop)
    {
        const FwTypedBuf<double> out = RunHop(*e, high, silence);
        double energy = 0.0;
        for (int i = 0; i < kN; ++i)
            energy += out[i] * out[i];
        energies.push_back(energy);
    }
    EXPECT_GT(energies[0], 1e-6);
    for (int hop = 5; hop < 9; ++hop)
        EXPECT_LT(energies[hop], 1e-20) << "hop " << hop;
    std::vector<Partial> tracked;
    e->GetTracker().GetTrackedPartials(tracked);
    ASSERT_FALSE(tracked.empty());
    EXPECT_GT(tracked[0].freq, 500.0);
}
