// SPDX-License-Identifier: MIT
#include "PartialTracker4.h"

#include "BufferOps.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace
{
using Partial = PartialTracker4::Partial;
constexpr double kRate = 44100.0;
constexpr int kN = 2048;
constexpr int kM = kN / 2;

PartialTracker4 MakeTracker(double thresholdDb = -120.0)
{
    PartialTracker4 t(kN, kRate, 4);
    t.SetMaxFrequency(600.0);
    t.SetThresholdDb(thresholdDb);
    return t;
}

// A warped dB spectrum at the floor except for the given bins.
FwTypedBuf<double> Profile(const std::map<int, double>& levels)
{
    FwTypedBuf<double> s;
    s.Resize(kM);
    for (int i = 0; i < kM; ++i)
        s[i] = -120.0;
    for (const auto& kv : levels)
        s[kv.first] = kv.second;
    return s;
}

std::vector<Partial> Detect(PartialTracker4& t, const FwTypedBuf<double>& warped)
{
    t.SetWarpedSpectrum(warped, testsig::Zeros(kM));
    t.AnalyzeFrame();
    return t.GetCurrentPartials();
}

std::vector<Partial> DetectSines(PartialTracker4& t,
                                 const std::vector<std::pair<double, double>>& tones)
{
    const FwTypedBuf<double> spectrum = testsig::EngineSpectrum(testsig::Sines(kN, kRate, tones));
    t.SetSpectrum(testsig::HalfMagnitudes(spectrum), testsig::Zeros(kM));
    t.AnalyzeFrame();
    return t.GetCurrentPartials();
}

Partial Peak(double freq, double ampDb)
{
    Partial p;
    p.freq = freq;
    p.ampDb = ampDb;
    p.kalman.lastEstimate = freq;
    p.smoothedFreq = freq;
    return p;
}

// Pushes one frame of detections through the tracker and returns what it reports.
std::vector<Partial> Frame(PartialTracker4& t, const std::vector<Partial>& detections)
{
    t.PushDetections(detections);
    t.TrackFrame();
    std::vector<Partial> out;
    t.GetTrackedPartials(out);
    return out;
}

const Partial* Near(const std::vector<Partial>& list, double freq)
{
    for (const Partial& p : list)
        if (std::fabs(p.freq - freq) < 1e-9)
            return &p;
    return nullptr;
}

// A tracker whose history starts from an empty frame, so that every track gets a proper
// identifier at birth.
PartialTracker4 CleanTracker()
{
    PartialTracker4 t = MakeTracker();
    Frame(t, {});
    return t;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Warping and search range

TEST(PartialTracker4, SearchLimitOf600HzPerSampleRate)
{
    struct Case
    {
        double rate;
        int bufferSize;
        int maxBin;
    };
    for (const Case c : {Case{44100, 2048, 178}, Case{48000, 2048, 175}, Case{96000, 4096, 294}})
    {
        PartialTracker4 t(c.bufferSize, c.rate, 4);
        t.SetMaxFrequency(600.0);
        EXPECT_EQ(t.SearchLimitBin(c.bufferSize / 2), c.maxBin) << c.rate;
        t.SetMaxFrequency(0.0);
        EXPECT_EQ(t.SearchLimitBin(c.bufferSize / 2), c.bufferSize / 2) << "no limit at " << c.rate;
    }
    PartialTracker4 t = MakeTracker();
    EXPECT_NEAR(t.WarpedBinToHz(1.0), 2.38, 0.01);
    EXPECT_NEAR(t.WarpedBinToHz(178.0), 582.0, 1.0);
    EXPECT_NEAR(t.HzToWarpedBin(t.WarpedBinToHz(123.4)), 123.4, 1e-9);
}

// The warped spectrum against the Mel mapping computed here from its definition.
TEST(PartialTracker4, WarpsTheDecibelSpectrumOntoTheMelAxis)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> mag(0.0, 0.2);
    FwTypedBuf<double> mags;
    mags.Resize(kM);
    for (int i = 0; i < kM; ++i)
        mags[i] = mag(rng);
    mags[5] = 0.0;  // silence reads as the floor
    mags[6] = 1e-9; // tiny values lie below the floor

    PartialTracker4 t = MakeTracker();
    t.SetSpectrum(mags, testsig::Zeros(kM));
    const FwTypedBuf<double>& warped = t.GetWarpedSpectrum();
    ASSERT_EQ(warped.GetSize(), kM);

    auto db = [&](int k) { return mags[k] > 1e-15 ? 20.0 * std::log10(mags[k]) : -120.0; };
    const double hzPerBin = kRate / kN;
    const double fmax = (kM - 1) * hzPerBin;
    const double melMax = 2595.0 * std::log10(1.0 + fmax / 700.0);
    for (int i = 0; i < kM; ++i)
    {
        const double f = 700.0 * (std::pow(10.0, i * melMax / kM / 2595.0) - 1.0);
        const double pos = f * kM / fmax;
        const int k = static_cast<int>(pos);
        const double ref = k + 1 < kM ? (1.0 - (pos - k)) * db(k) + (pos - k) * db(k + 1) : -120.0;
        ASSERT_NEAR(warped[i], ref, 1e-6) << "bin " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Peak search

TEST(PartialTracker4, FlatOrSilentSpectrumHasNoPeaks)
{
    PartialTracker4 t = MakeTracker();
    EXPECT_TRUE(Detect(t, Profile({})).empty());
    t.SetSpectrum(testsig::Zeros(kM), testsig::Zeros(kM));
    t.AnalyzeFrame();
    EXPECT_TRUE(t.GetCurrentPartials().empty());
    // A spectrum shorter than the search start has nothing to search.
    t.SetSpectrum(testsig::Zeros(2), testsig::Zeros(2));
    t.AnalyzeFrame();
    EXPECT_TRUE(t.GetCurrentPartials().empty());
}

// Feet are the first bins at which the strict descent ends; a bin below the floor ends it but
// belongs to the peak.
TEST(PartialTracker4, FootWalksStopOnPlateausAndIncludeBinsBelowTheFloor)
{
    struct Case
    {
        const char* what;
        std::map<int, double> levels;
        int left, peak, right;
    };
    const std::vector<Case> cases = {
        {"isolated line", {{40, -60}, {41, -40}, {42, -20}, {43, -40}, {44, -60}}, 39, 42, 45},
        {"plateaus on both sides",
         {{40, -60}, {41, -60}, {42, -40}, {43, -20}, {44, -40}, {45, -40}, {46, -60}},
         41,
         43,
         44},
        {"below the floor",
         {{40, -130}, {41, -60}, {42, -20}, {43, -60}, {44, -125}, {45, -126}},
         40,
         42,
         44},
        {"rise ends the walk", {{30, -50}, {31, -70}, {32, -30}, {33, -80}, {34, -40}}, 31, 32, 33},
    };
    for (const Case& c : cases)
    {
        PartialTracker4 t = MakeTracker();
        const std::vector<Partial> peaks = Detect(t, Profile(c.levels));
        const Partial* p = nullptr;
        for (const Partial& q : peaks)
            if (q.peakIndex == c.peak)
                p = &q;
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->leftIndex, c.left) << c.what;
        EXPECT_EQ(p->rightIndex, c.right) << c.what;
    }
}

TEST(PartialTracker4, SymmetricPeakSitsOnItsBinWithItsLevel)
{
    PartialTracker4 t = MakeTracker();
    const std::vector<Partial> peaks =
        Detect(t, Profile({{60, -70}, {61, -45}, {62, -30}, {63, -45}, {64, -70}}));
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_NEAR(peaks[0].freq, t.WarpedBinToHz(62.0), 1e-9);
    EXPECT_NEAR(peaks[0].ampDb, -30.0, 1e-6);
    EXPECT_EQ(peaks[0].id, -1);
}

TEST(PartialTracker4, SearchCoversBinsThreeToBelowTheLimit)
{
    struct Case
    {
        int peakBin;
        bool found;
    };
    for (const Case c :
         {Case{2, false}, Case{3, true}, Case{176, true}, Case{177, false}, Case{200, false}})
    {
        PartialTracker4 t = MakeTracker();
        const std::vector<Partial> peaks =
            Detect(t, Profile({{c.peakBin - 1, -60}, {c.peakBin, -20}, {c.peakBin + 1, -60}}));
        EXPECT_EQ(!peaks.empty(), c.found) << "peak at bin " << c.peakBin;
    }
}

// A peak in the valley of a much stronger one is merged into it when the levels say it is a
// shoulder of that peak rather than a partial of its own.
TEST(PartialTracker4, ShoulderPeakMergesIntoItsNeighbour)
{
    // Main peak at bin 35 (-20 dB), valley at bin 40 (-60 dB), small peak at 42, right foot 45.
    auto shoulder = [](double aLeftLevel, double bPeak) {
        std::map<int, double> m = {{31, -80}, {32, -60}, {33, -40},  {34, -30},
                                   {35, -20}, {36, -30}, {37, -40},  {38, -50},
                                   {39, -55}, {40, -60}, {41, -59},  {42, bPeak},
                                   {43, -70}, {44, -85}, {45, -100}, {46, -100}};
        if (aLeftLevel > -120.0)
            for (int k = 25; k <= 32; ++k)
                m[k] = aLeftLevel; // a plateau left of the main peak, which becomes its foot
        return m;
    };
    struct Case
    {
        const char* what;
        std::map<int, double> levels;
        size_t count;
    };
    const std::vector<Case> cases = {
        {"shoulder of a tenth of the prominence", shoulder(-120.0, -57.0), 1},
        {"neighbour of similar prominence stays", shoulder(-120.0, -40.0), 2},
        {"main peak's own foot above the valley", shoulder(-50.0, -58.0), 2},
    };
    for (const Case& c : cases)
    {
        PartialTracker4 t = MakeTracker();
        const std::vector<Partial> peaks = Detect(t, Profile(c.levels));
        ASSERT_EQ(peaks.size(), c.count) << c.what;
        if (c.count == 1)
        {
            EXPECT_EQ(peaks[0].rightIndex, 45) << c.what;
            EXPECT_LE(peaks[0].leftIndex, 31) << c.what;
            EXPECT_NEAR(peaks[0].ampDb, -20.0, 0.5) << c.what; // the larger of the two
            EXPECT_NEAR(peaks[0].freq, t.WarpedBinToHz(35.0),
                        t.WarpedBinToHz(36.0) - t.WarpedBinToHz(35.0))
                << c.what;
        }
    }
}

TEST(PartialTracker4, ThresholdDemandsProminenceAboveTheFloor)
{
    // Five separate peaks standing 5, 15, 25, 60 and 100 dB above their feet. The small ones
    // sit on a pedestal: a peak near the floor is too faint for a centroid at all.
    std::map<int, double> levels;
    int bin = 20;
    for (double prominence : {5.0, 15.0, 25.0, 60.0, 100.0})
    {
        const double pedestal = prominence < 100.0 ? -80.0 : -120.0;
        for (int k = bin - 3; k <= bin + 3; ++k)
            levels[k] = pedestal;
        levels[bin - 1] = levels[bin + 1] = pedestal + prominence / 2;
        levels[bin] = pedestal + prominence;
        bin += 20;
    }
    struct Case
    {
        double threshold;
        size_t kept;
    };
    for (const Case c :
         {Case{-120, 5}, Case{-110, 4}, Case{-100, 3}, Case{-60, 2}, Case{-30, 1}, Case{0, 0}})
    {
        PartialTracker4 t = MakeTracker(c.threshold);
        EXPECT_EQ(Detect(t, Profile(levels)).size(), c.kept) << "threshold " << c.threshold;
    }

    // A real, noisy spectrum: everything at -120, practically nothing at 0.
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 0.05);
    FwTypedBuf<double> signal = testsig::Sines(kN, kRate, {{80.0, 0.5}, {230.0, 0.2}});
    for (int i = 0; i < kN; ++i)
        signal[i] += noise(rng);
    const FwTypedBuf<double> spectrum = testsig::EngineSpectrum(signal);
    PartialTracker4 all = MakeTracker(-120.0);
    all.SetSpectrum(testsig::HalfMagnitudes(spectrum), testsig::Zeros(kM));
    all.AnalyzeFrame();
    PartialTracker4 none = MakeTracker(0.0);
    none.SetSpectrum(testsig::HalfMagnitudes(spectrum), testsig::Zeros(kM));
    none.AnalyzeFrame();
    EXPECT_GT(all.GetCurrentPartials().size(), 2u);
    EXPECT_TRUE(none.GetCurrentPartials().empty());
}

// Sines of the low band through the real spectrum: one partial at the sine's frequency; the
// band above the limit is not searched.
TEST(PartialTracker4, FindsLowSinesInARealSpectrum)
{
    for (double freq : {40.0, 100.0, 250.0, 440.0, 510.0})
    {
        PartialTracker4 t = MakeTracker(-100.0);
        const std::vector<Partial> peaks = DetectSines(t, {{freq, 0.1}});
        ASSERT_EQ(peaks.size(), 1u) << freq;
        EXPECT_NEAR(peaks[0].freq, freq, 1.0) << freq;
        // Hann window (mean 0.5) and the positive half of the spectrum: 0.1 x 0.5 / 2.
        EXPECT_NEAR(peaks[0].ampDb, testsig::AmpToDb(0.025), 1.5) << freq;
    }
    for (double freq : {700.0, 2000.0})
    {
        PartialTracker4 t = MakeTracker(-100.0);
        EXPECT_TRUE(DetectSines(t, {{freq, 0.1}}).empty()) << freq;
    }
    PartialTracker4 t = MakeTracker(-100.0);
    const std::vector<Partial> two = DetectSines(t, {{70.0, 0.1}, {300.0, 0.05}});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LT(two[0].freq, two[1].freq);
}

// The complex spectrum gives the same frame as its magnitudes: the same peaks, and the same
// warped spectrum, whose upper bins are worked out only when it is asked for. Given only the
// bins the search reads, the peaks are still the same, and so is the warped spectrum as far as
// the search reads it; above, the bins not given read as silence.
TEST(PartialTracker4, ComplexSpectrumGivesTheFrameOfItsMagnitudes)
{
    const FwTypedBuf<double> spectrum = testsig::EngineSpectrum(
        testsig::Sines(kN, kRate, {{55.0, 0.3}, {180.0, 0.1}, {3000.0, 0.2}}));
    FwTypedBuf<double> magnitudes;
    ComplexMagnitudes(magnitudes, spectrum, kM);
    PartialTracker4 fromMagnitudes = MakeTracker(-100.0);
    fromMagnitudes.SetSpectrum(magnitudes, testsig::Zeros(kM));
    fromMagnitudes.AnalyzeFrame();
    const std::vector<Partial>& a = fromMagnitudes.GetCurrentPartials();
    ASSERT_EQ(a.size(), 2u);
    const FwTypedBuf<double>& wa = fromMagnitudes.GetWarpedSpectrum();
    ASSERT_EQ(wa.GetSize(), kM);
    const int toneBin = static_cast<int>(std::lround(fromMagnitudes.HzToWarpedBin(3000.0)));
    const int searched = fromMagnitudes.SearchLimitBin(kM) + 2;
    ASSERT_GT(toneBin, searched); // the 3 kHz tone lies above the search

    const int read = fromMagnitudes.SpectrumBinsRead(kM);
    EXPECT_GT(read, 0);
    EXPECT_LT(read, kM / 4);
    for (int given : {kM, read})
    {
        PartialTracker4 fromComplex = MakeTracker(-100.0);
        fromComplex.SetComplexSpectrum(spectrum, kM, given, testsig::Zeros(kM));
        fromComplex.AnalyzeFrame();
        const std::vector<Partial>& b = fromComplex.GetCurrentPartials();
        ASSERT_EQ(b.size(), a.size()) << given;
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(b[i].freq, a[i].freq) << given;
            EXPECT_EQ(b[i].ampDb, a[i].ampDb) << given;
        }
        const FwTypedBuf<double>& wb = fromComplex.GetWarpedSpectrum();
        ASSERT_EQ(wb.GetSize(), kM);
        for (int i = 0; i < (given == kM ? kM : searched); ++i)
            ASSERT_EQ(wb[i], wa[i]) << "warped bin " << i << ", " << given << " bins given";
        if (given == kM)
            EXPECT_GT(wb[toneBin], -60.0);
        else
            EXPECT_EQ(wb[toneBin], -120.0);
    }
}

// A spectrum far beyond any audio level (a finite input of about 1e103): the cubed weights of
// the centroid overflow, yet the peaks come out where the same sines at a normal level are.
TEST(PartialTracker4, HugeLevelsFindTheSamePeaksAsNormalOnes)
{
    for (double scale : {1e100, 1e103, 1e150})
    {
        SCOPED_TRACE(scale);
        PartialTracker4 normal = MakeTracker(-100.0);
        const std::vector<Partial> expected = DetectSines(normal, {{70.0, 0.1}, {300.0, 0.05}});
        ASSERT_EQ(expected.size(), 2u);
        PartialTracker4 huge = MakeTracker(-100.0);
        const std::vector<Partial> peaks =
            DetectSines(huge, {{70.0, 0.1 * scale}, {300.0, 0.05 * scale}});
        ASSERT_EQ(peaks.size(), expected.size());
        for (size_t i = 0; i < peaks.size(); ++i)
            EXPECT_NEAR(peaks[i].freq, expected[i].freq, 1e-6) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Tracking

TEST(PartialTracker4, FirstFramesAfterResetAndNewSinusoids)
{
    PartialTracker4 t = MakeTracker();
    // Right after a reset nothing is reported in the first frame, and the sinusoid is reported
    // from its second frame.
    EXPECT_TRUE(Frame(t, {Peak(100.0, -20.0)}).empty());
    EXPECT_NE(Near(Frame(t, {Peak(100.0, -20.0)}), 100.0), nullptr);

    // A sinusoid joining later is a birth in its first frame, reported from its second on,
    // under the identifier it got at birth.
    EXPECT_EQ(Near(Frame(t, {Peak(100.0, -20.0), Peak(400.0, -30.0)}), 400.0), nullptr);
    const std::vector<Partial> second = Frame(t, {Peak(100.0, -20.0), Peak(400.0, -30.0)});
    const Partial* p = Near(second, 400.0);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->id, 0);
    EXPECT_TRUE(p->wasAlive);
    const std::vector<Partial> third = Frame(t, {Peak(100.0, -20.0), Peak(400.0, -30.0)});
    ASSERT_NE(Near(third, 400.0), nullptr);
    EXPECT_EQ(Near(third, 400.0)->id, p->id);
    EXPECT_EQ(Near(third, 400.0)->age, p->age + 1);

    // Reset forgets the tracks but keeps the threshold.
    t.SetThresholdDb(-77.0);
    t.Reset(kN, kRate);
    EXPECT_TRUE(Frame(t, {Peak(100.0, -20.0)}).empty());
    EXPECT_EQ(t.GetThresholdDb(), -77.0);
}

TEST(PartialTracker4, VanishedSinusoidLingersThreeFramesUnchanged)
{
    PartialTracker4 t = CleanTracker();
    Frame(t, {Peak(150.0, -25.0)});
    Frame(t, {Peak(150.0, -25.0)});
    const std::vector<Partial> live = Frame(t, {Peak(150.0, -25.0)});
    ASSERT_EQ(live.size(), 1u);
    const std::int64_t id = live[0].id;

    const Partial::State states[] = {Partial::Zombie, Partial::Zombie, Partial::Dead};
    for (int lost = 0; lost < 3; ++lost)
    {
        const std::vector<Partial> out = Frame(t, {});
        ASSERT_EQ(out.size(), 1u) << "frame " << lost + 1 << " after the loss";
        EXPECT_EQ(out[0].id, id);
        EXPECT_EQ(out[0].freq, 150.0);
        EXPECT_EQ(out[0].ampDb, -25.0);
        EXPECT_EQ(out[0].state, states[lost]);
    }
    EXPECT_TRUE(Frame(t, {}).empty());
}

TEST(PartialTracker4, LingeringTrackIsRevivedByItsPeak)
{
    PartialTracker4 t = CleanTracker();
    Frame(t, {Peak(150.0, -25.0)});
    const std::int64_t id = Frame(t, {Peak(150.0, -25.0)})[0].id;
    Frame(t, {});
    Frame(t, {});
    const std::vector<Partial> back = Frame(t, {Peak(155.0, -22.0)});
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].id, id);
    EXPECT_EQ(back[0].state, Partial::Alive);
    EXPECT_EQ(back[0].freq, 155.0);
}

TEST(PartialTracker4, TrackContinuesWithin200Hz)
{
    struct Case
    {
        double jump;
        bool continues;
    };
    for (const Case c :
         {Case{199.0, true}, Case{-199.0, true}, Case{200.0, false}, Case{-200.0, false}})
    {
        PartialTracker4 t = CleanTracker();
        Frame(t, {Peak(300.0, -20.0)});
        Frame(t, {Peak(300.0, -20.0)});
        const std::int64_t id = Frame(t, {Peak(300.0, -20.0)})[0].id;

        const std::vector<Partial> out = Frame(t, {Peak(300.0 + c.jump, -20.0)});
        const Partial* moved = Near(out, 300.0 + c.jump);
        if (c.continues)
        {
            ASSERT_NE(moved, nullptr) << c.jump;
            EXPECT_EQ(moved->id, id) << c.jump;
            EXPECT_EQ(Near(out, 300.0), nullptr) << c.jump;
        }
        else
        {
            EXPECT_EQ(moved, nullptr)
                << c.jump << ": a new track is not reported in its first frame";
            ASSERT_NE(Near(out, 300.0), nullptr) << c.jump;
            EXPECT_EQ(Near(out, 300.0)->state, Partial::Zombie) << c.jump;
            const std::vector<Partial> next = Frame(t, {Peak(300.0 + c.jump, -20.0)});
            ASSERT_NE(Near(next, 300.0 + c.jump), nullptr) << c.jump;
            EXPECT_GT(Near(next, 300.0 + c.jump)->id, id) << c.jump;
        }
    }
}

// Two tracks within reach of one peak: the louder previous track takes it, even when the other
// one is closer.
TEST(PartialTracker4, LouderTrackTakesTheContestedPeak)
{
    struct Case
    {
        double loudDb, quietDb;
    };
    for (const Case c : {Case{-20.0, -40.0}, Case{-10.0, -11.0}})
    {
        PartialTracker4 t = CleanTracker();
        Frame(t, {Peak(300.0, c.loudDb), Peak(350.0, c.quietDb)});
        const std::vector<Partial> both = Frame(t, {Peak(300.0, c.loudDb), Peak(350.0, c.quietDb)});
        ASSERT_EQ(both.size(), 2u);
        const std::int64_t loudId = Near(both, 300.0)->id;
        const std::int64_t quietId = Near(both, 350.0)->id;

        const std::vector<Partial> out = Frame(t, {Peak(340.0, -30.0)});
        ASSERT_NE(Near(out, 340.0), nullptr);
        EXPECT_EQ(Near(out, 340.0)->id, loudId);
        ASSERT_NE(Near(out, 350.0), nullptr);
        EXPECT_EQ(Near(out, 350.0)->id, quietId);
        EXPECT_EQ(Near(out, 350.0)->state, Partial::Zombie);
    }
}

// The matching follows the smoothed frequency, not the last raw one.
TEST(PartialTracker4, MatchingUsesTheSmoothedFrequency)
{
    PartialTracker4 t = CleanTracker();
    Frame(t, {Peak(100.0, -20.0)});
    const std::vector<Partial> step = Frame(t, {Peak(280.0, -20.0)});
    ASSERT_EQ(step.size(), 1u);
    // The smoothed value moves halfway: gain 200 / (200 + 200).
    EXPECT_DOUBLE_EQ(step[0].smoothedFreq, 190.0);
    // 385 Hz is 105 Hz from the raw 280 but 195 Hz from the smoothed 190: still the same track.
    const std::vector<Partial> next = Frame(t, {Peak(385.0, -20.0)});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].id, step[0].id);
}

// Trackers on different threads draw from one identifier sequence: no identifier is handed
// out twice, and each thread sees increasing values.
TEST(PartialTracker4, IdentifiersAreUniqueAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kCycles = 2000;
    std::vector<std::vector<std::int64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n)
    {
        threads.emplace_back([n, &ids] {
            PartialTracker4 t = MakeTracker();
            for (int cycle = 0; cycle < kCycles; ++cycle)
            {
                // Empty frames end every track, so each cycle makes exactly one new one.
                for (int k = 0; k < 4; ++k)
                    Frame(t, {});
                Frame(t, {Peak(200.0, -20.0)});
                const std::vector<Partial> out = Frame(t, {Peak(200.0, -20.0)});
                if (out.size() == 1)
                    ids[n].push_back(out[0].id);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    std::set<std::int64_t> all;
    size_t total = 0;
    for (const auto& list : ids)
    {
        ASSERT_EQ(list.size(), static_cast<size_t>(kCycles));
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
        total += list.size();
    }
    EXPECT_EQ(all.size(), total);
}
