// SPDX-License-Identifier: MIT
#include "SineSynth2.h"

#include "Conversions.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using TP = PartialTracker4::Partial;
constexpr double kRate = 44100.0;
constexpr int kN = 2048;
constexpr int kHop = 512;
// One table step: the largest error of a truncating 4096-entry lookup against the true sine.
constexpr double kTableError = 2.0 * testsig::kPi / SineSynth2::kTableSize;

TP Osc(std::int64_t id, double freq, double ampDb, double phase = 0.0)
{
    TP p;
    p.id = id;
    p.freq = freq;
    p.ampDb = ampDb;
    p.phase = phase;
    return p;
}

std::vector<double> Hop(SineSynth2& synth, const std::vector<TP>& list)
{
    synth.SetPartials(list);
    FwTypedBuf<double> out;
    synth.ComputeSamples(out);
    return std::vector<double>(out.Get(), out.Get() + out.GetSize());
}
} // namespace

TEST(SineSynth2, TableHoldsOnePeriodOfSine)
{
    const double* table = SineSynth2::SineTable();
    for (int i : {0, 1, 1024, 2048, 3072, 4095})
        EXPECT_NEAR(table[i], std::sin(2.0 * testsig::kPi * i / 4096.0), 1e-15) << i;
}

TEST(SineSynth2, TableIndexWrapsAnyPhase)
{
    struct Case
    {
        double phase;
        int index;
    };
    const double step = 2.0 * testsig::kPi / 4096.0;
    for (const Case c :
         {Case{0.0, 0}, Case{1.5 * step, 1}, Case{-0.5 * step, 0}, Case{-1.5 * step, 4095},
          Case{-4095.5 * step, 1}, Case{2.0 * testsig::kPi + 10.5 * step, 10},
          Case{-2.0 * testsig::kPi - 10.5 * step, 4086},
          Case{1000.0 * 2.0 * testsig::kPi + 7.5 * step, 7}})
        EXPECT_EQ(SineSynth2::TableIndex(c.phase), c.index) << c.phase;
}

// The phase is never wrapped, so after a long session it is far beyond any 32-bit table
// position; the lookup must still land on the right entry.
TEST(SineSynth2, TableIndexStaysExactForPhasesOfLongSessions)
{
    const double* table = SineSynth2::SineTable();
    const double day = 86400.0 * kRate;
    struct Case
    {
        const char* what;
        double phase;
    };
    const double w = 2.0 * testsig::kPi / kRate;
    for (const Case c : {Case{"25 hours at 100 Hz", 1.04 * day * w * 100.0},
                         Case{"25 hours at 5.5 kHz", 1.04 * day * w * 5500.0},
                         Case{"a year at 20 kHz", 365.0 * day * w * 20000.0},
                         Case{"minus a day at 1 kHz", -day * w * 1000.0}})
    {
        const int index = SineSynth2::TableIndex(c.phase);
        ASSERT_GE(index, 0) << c.what;
        ASSERT_LT(index, 4096) << c.what;
        EXPECT_NEAR(table[index], std::sin(c.phase), 1.01 * kTableError) << c.what;
    }
    // Beyond what a 64-bit position can hold, and not finite: still an entry of the table.
    const double inf = std::numeric_limits<double>::infinity();
    for (double phase : {1e19, -3e20, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()})
    {
        const int index = SineSynth2::TableIndex(phase);
        EXPECT_GE(index, 0) << phase;
        EXPECT_LT(index, 4096) << phase;
    }
}

// Rendering looks up each sample's phase with TableIndex, for phases a session reaches and for
// phases so far out that their table position no longer converts to an integer directly.
TEST(SineSynth2, RenderedSamplesAreTheTableEntriesOfTheirPhases)
{
    const double* table = SineSynth2::SineTable();
    const double w = 2.0 * testsig::kPi / kRate;
    for (double start : {1.0, -3.0e6, 1.0e15, 2.9e15, 3.2e15, 1.0e17, -1.0e18})
    {
        SineSynth2 synth(kN, 4, kRate);
        Hop(synth, {Osc(20000, 97.0, 0.0, start)});
        const double phase = synth.GetCurrentPartials()[0].phase;
        const std::vector<double> out = Hop(synth, {Osc(20000, 97.0, 0.0)});
        double phi = phase;
        for (int s = 0; s < kHop; ++s)
        {
            ASSERT_EQ(out[s], table[SineSynth2::TableIndex(phi)]) << start << ", sample " << s;
            phi += w * (97.0 + s * 0.0);
        }
    }
}

TEST(SineSynth2, OnlyTheFirstHopOfTheBufferIsWritten)
{
    struct Case
    {
        int bufferSize;
        int overlap;
        int hop;
    };
    for (const Case c :
         {Case{2048, 4, 512}, Case{4096, 4, 1024}, Case{2048, 2, 1024}, Case{8192, 4, 2048}})
    {
        SineSynth2 synth(c.bufferSize, c.overlap, kRate);
        const std::vector<double> out = Hop(synth, {Osc(1, 440.0, 0.0), Osc(2, 97.0, -6.0)});
        ASSERT_EQ(static_cast<int>(out.size()), c.bufferSize);
        double energy = 0.0;
        for (int i = 0; i < c.hop; ++i)
            energy += out[i] * out[i];
        EXPECT_GT(energy, 1.0) << c.bufferSize << "/" << c.overlap;
        for (int i = c.hop; i < c.bufferSize; ++i)
            ASSERT_EQ(out[i], 0.0) << c.bufferSize << "/" << c.overlap << " sample " << i;
    }
}

// A persistent 0 dB partial is one continuous unit sine across hops: compare the hops laid end
// to end with the sine itself (the first hop is the fade-in).
TEST(SineSynth2, PersistentPartialIsAContinuousUnitSine)
{
    for (double freq : {50.0, 125.0, 1000.0, 3333.3})
    {
        SineSynth2 synth(kN, 4, kRate);
        std::vector<double> stream;
        for (int hop = 0; hop < 6; ++hop)
        {
            const std::vector<double> out = Hop(synth, {Osc(20000, freq, 0.0)});
            stream.insert(stream.end(), out.begin(), out.begin() + kHop);
        }
        double peak = 0.0;
        for (int s = kHop; s < static_cast<int>(stream.size()); ++s)
        {
            const double ref = std::sin(2.0 * testsig::kPi * freq * s / kRate);
            ASSERT_NEAR(stream[s], ref, kTableError) << freq << " Hz, sample " << s;
            peak = std::max(peak, std::fabs(stream[s]));
        }
        EXPECT_GT(peak, 0.99) << freq;
    }
}

TEST(SineSynth2, NewPartialRampsInFromSilenceAtItsPhase)
{
    SineSynth2 synth(kN, 4, kRate);
    const double start = 1.0;
    const std::vector<double> out = Hop(synth, {Osc(7, 200.0, -6.0, start)});
    const double a = std::pow(10.0, -6.0 / 20.0);
    EXPECT_EQ(out[0], 0.0);
    for (int s = 0; s < kHop; ++s)
    {
        const double ref =
            a * s / (kHop - 1.0) * std::sin(start + 2.0 * testsig::kPi * 200.0 * s / kRate);
        ASSERT_NEAR(out[s], ref, a * kTableError) << s;
    }
    // The end phase is handed on for the next hop.
    EXPECT_NEAR(synth.GetCurrentPartials()[0].phase,
                start + 2.0 * testsig::kPi * 200.0 * kHop / kRate, 1e-9);
}

TEST(SineSynth2, VanishedPartialRampsOutOverOneHop)
{
    SineSynth2 synth(kN, 4, kRate);
    Hop(synth, {Osc(3, 300.0, 0.0)});
    Hop(synth, {Osc(3, 300.0, 0.0)});
    const std::vector<double> out = Hop(synth, {});
    const double offset = 2.0 * kHop; // the sine has run for two hops
    for (int s = 0; s < kHop; ++s)
    {
        const double t = s / (kHop - 1.0);
        const double ref = (1.0 - t) * std::sin(2.0 * testsig::kPi * 300.0 * (offset + s) / kRate);
        ASSERT_NEAR(out[s], ref, kTableError) << s;
    }
    EXPECT_EQ(out[kHop - 1], 0.0);
    // The hop after that carries nothing of it.
    for (double v : Hop(synth, {}))
        ASSERT_EQ(v, 0.0);
}

// Banks of oscillators render as one oscillator after another in list order, then the vanished
// ones after another in theirs: gliding, fading in and fading out, in every grouping the
// renderer may make of them, also with phases run so far that an oscillator renders alone.
TEST(SineSynth2, BanksRenderAsOneOscillatorAfterAnother)
{
    const double* table = SineSynth2::SineTable();
    const double w = 2.0 * testsig::kPi / kRate;
    const struct
    {
        int oscillators; // in the first hop, ids 1 ... n
        int vanishing;   // the first ones of them are gone in the second hop
        int newcomers;   // fresh ids in the second hop, after the continuing ones
        double farPhase; // given to every third oscillator, 0 for none
    } cases[] = {{1, 0, 0, 0.0},  {4, 0, 1, 0.0},     {9, 3, 2, 0.0},
                 {10, 6, 0, 0.0}, {10, 5, 3, 1.0e17}, {7, 7, 5, 3.0e15}};
    for (const auto& c : cases)
    {
        std::vector<TP> first, second;
        for (int i = 0; i < c.oscillators; ++i)
            first.push_back(
                Osc(i + 1, 45.0 * (i + 1), -3.0 * i, i % 3 == 2 ? c.farPhase : 0.1 * i));
        for (int i = c.vanishing; i < c.oscillators; ++i)
            second.push_back(Osc(i + 1, 47.0 * (i + 1), -2.0 * i - 1.0));
        for (int i = 0; i < c.newcomers; ++i)
            second.push_back(Osc(100 + i, 333.0 + 10.0 * i, -6.0, i % 3 == 2 ? c.farPhase : 0.2));

        SineSynth2 synth(kN, 4, kRate);
        Hop(synth, first);
        const std::vector<SineSynth2::Partial> before = synth.GetCurrentPartials();
        const std::vector<double> out = Hop(synth, second);

        std::vector<double> ref(kHop, 0.0);
        const auto previous = [&](std::int64_t id) -> const SineSynth2::Partial* {
            for (const SineSynth2::Partial& p : before)
                if (p.id == id)
                    return &p;
            return nullptr;
        };
        const double last = kHop - 1;
        for (const TP& osc : second)
        {
            const SineSynth2::Partial* pred = previous(osc.id);
            const double a1 = DbToAmp(osc.ampDb);
            const double a0 = pred ? DbToAmp(pred->ampDb) : 0.0;
            const double f0 = pred ? pred->freq : osc.freq;
            double phi = pred ? pred->phase : osc.phase;
            for (int s = 0; s < kHop; ++s)
            {
                ref[s] += (a0 + s * ((a1 - a0) / last)) * table[SineSynth2::TableIndex(phi)];
                phi += w * (f0 + s * ((osc.freq - f0) / last));
            }
        }
        for (int i = 0; i < c.vanishing; ++i)
        {
            const SineSynth2::Partial& old = before[static_cast<size_t>(i)];
            const double a = DbToAmp(old.ampDb);
            double phi = old.phase;
            for (int s = 0; s < kHop; ++s)
            {
                ref[s] += (1.0 - s / last) * a * table[SineSynth2::TableIndex(phi)];
                phi += w * old.freq;
            }
        }
        for (int s = 0; s < kHop; ++s)
            ASSERT_EQ(out[s], ref[s])
                << c.oscillators << " oscillators, " << c.vanishing << " vanishing, sample " << s;
    }
}

// 100 Hz then 110 Hz: the frequency sweeps linearly across the hop and the phase runs on.
TEST(SineSynth2, FrequencyChangeGlidesWithContinuousPhase)
{
    SineSynth2 synth(kN, 4, kRate);
    Hop(synth, {Osc(20000, 100.0, 0.0)});
    const std::vector<double> glide = Hop(synth, {Osc(20000, 110.0, 0.0)});
    const std::vector<double> steady = Hop(synth, {Osc(20000, 110.0, 0.0)});

    const double w = 2.0 * testsig::kPi / kRate;
    double phi = w * 100.0 * kHop;
    for (int s = 0; s < kHop; ++s)
    {
        ASSERT_NEAR(glide[s], std::sin(phi), kTableError) << s;
        phi += w * (100.0 + 10.0 * s / (kHop - 1.0));
    }
    for (int s = 0; s < kHop; ++s)
    {
        ASSERT_NEAR(steady[s], std::sin(phi), kTableError) << s;
        phi += w * 110.0;
    }
}

TEST(SineSynth2, AmplitudeGlidesLinearlyBetweenHops)
{
    SineSynth2 synth(kN, 4, kRate);
    Hop(synth, {Osc(5, 1000.0, 0.0)});
    const std::vector<double> out = Hop(synth, {Osc(5, 1000.0, -20.0)});
    const double w = 2.0 * testsig::kPi / kRate;
    for (int s = 0; s < kHop; ++s)
    {
        const double a = 1.0 + s * (0.1 - 1.0) / (kHop - 1.0);
        ASSERT_NEAR(out[s], a * std::sin(w * 1000.0 * (kHop + s)), kTableError) << s;
    }
}

// Two entries with one identifier both continue the first predecessor of that identifier.
TEST(SineSynth2, DuplicateIdentifiersShareThePredecessor)
{
    SineSynth2 twice(kN, 4, kRate);
    SineSynth2 once(kN, 4, kRate);
    Hop(twice, {Osc(9, 150.0, -3.0), Osc(9, 999.0, -40.0)});
    Hop(once, {Osc(9, 150.0, -3.0)});
    const std::vector<double> a = Hop(twice, {Osc(9, 160.0, -3.0), Osc(9, 160.0, -3.0)});
    const std::vector<double> b = Hop(once, {Osc(9, 160.0, -3.0)});
    for (int s = 0; s < kN; ++s)
        ASSERT_NEAR(a[s], 2.0 * b[s], 1e-12) << s;
}

TEST(SineSynth2, ResetFadesEverythingInAgain)
{
    SineSynth2 synth(kN, 4, kRate);
    Hop(synth, {Osc(1, 440.0, 0.0)});
    Hop(synth, {Osc(1, 440.0, 0.0)});
    synth.Reset(kN, 4, kRate);
    const std::vector<double> out = Hop(synth, {Osc(1, 440.0, 0.0)});
    EXPECT_EQ(out[0], 0.0); // a fade-in from phase 0, not a continuation at full level
    EXPECT_NEAR(out[kHop - 1], std::sin(2.0 * testsig::kPi * 440.0 * (kHop - 1) / kRate),
                kTableError);
}

// Instances are built on one thread while others render on another: rendering must neither see
// the shared table change nor race with its construction (run under the thread sanitizer).
TEST(SineSynth2, ConstructionWhileAnotherInstanceRenders)
{
    SineSynth2 reference(kN, 4, kRate);
    const std::vector<double> expected = Hop(reference, {Osc(1, 440.0, -1.0), Osc(2, 55.0, -3.0)});

    std::atomic<bool> done{false};
    std::thread builder([&done] {
        while (!done.load())
        {
            SineSynth2 fresh(kN, 4, kRate);
            (void)fresh;
        }
    });
    bool same = true;
    for (int round = 0; round < 200 && same; ++round)
    {
        SineSynth2 synth(kN, 4, kRate);
        same = Hop(synth, {Osc(1, 440.0, -1.0), Osc(2, 55.0, -3.0)}) == expected;
    }
    done = true;
    builder.join();
    EXPECT_TRUE(same);
}
