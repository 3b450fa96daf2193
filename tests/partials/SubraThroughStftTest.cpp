// SPDX-License-Identifier: MIT
// The bass engine driven by the STFT engine, judged only by the output signal.
#include "FftProcessObj16.h"
#include "ProcessObj.h"
#include "SubraProcess2.h"
#include "WindowType.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kN = 2048;
constexpr int kBlock = 512;

// One channel through the STFT engine set up as the plugin sets it up.
std::vector<double> Render(ProcessObj& engine, const FwTypedBuf<double>& input)
{
    FftProcessObj16 stft({&engine}, 1, 0, {kN, 4, 1, kRate});
    stft.SetAnalysisWindow(-1, kWindowHann);
    stft.SetSynthesisWindow(-1, kWindowHann);
    stft.SetSkipInverse(-1, true);

    std::vector<double> out;
    ChannelList in(1);
    ChannelList result(1);
    for (int start = 0; start + kBlock <= input.GetSize(); start += kBlock)
    {
        in[0].Resize(kBlock);
        for (int i = 0; i < kBlock; ++i)
            in[0][i] = input[start + i];
        result[0].Resize(kBlock);
        stft.ProcessBlock(in, nullptr, &result);
        out.insert(out.end(), result[0].Get(), result[0].Get() + kBlock);
    }
    return out;
}

// Power spectrum of a Hann-windowed stretch of the output, through the project's FFT.
std::vector<double> PowerSpectrum(const std::vector<double>& signal, int start, int n)
{
    FwTypedBuf<double> window;
    MakeHann(n, window);
    std::vector<double> work(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        work[2 * i] = signal[start + i] * window[i];
        work[2 * i + 1] = 0.0;
    }
    Fft(work.data(), n, false);
    std::vector<double> power(n / 2);
    for (int k = 0; k < n / 2; ++k)
    {
        const int pos = FftPermIndex(n, k);
        power[k] = work[2 * pos] * work[2 * pos] + work[2 * pos + 1] * work[2 * pos + 1];
    }
    return power;
}

struct Component
{
    double freq;  // of the strongest bin near the expected frequency
    double level; // dB, from the power of the whole main lobe (free of scalloping)
};

Component Measure(const std::vector<double>& power, int n, double expectedHz)
{
    const double hzPerBin = kRate / n;
    const int centre = static_cast<int>(std::lround(expectedHz / hzPerBin));
    int best = centre;
    for (int k = centre - 3; k <= centre + 3; ++k)
        if (power[k] > power[best])
            best = k;
    double sum = 0.0;
    for (int k = best - 3; k <= best + 3; ++k)
        sum += power[k];
    return {best * hzPerBin, 10.0 * std::log10(sum)};
}
} // namespace

// A 100 Hz sine at -20 dBFS with PhantomMix 100 % and PhantomFreq 20 Hz: the output carries the
// phantom series 125, 150, ..., 350 Hz, the first at the fundamental's spectral level and each
// further one 24 dB per octave of its ratio to the first below it.
TEST(SubraThroughStft, PhantomSeriesAppearsInTheOutput)
{
    SubraProcess2 engine({kN, 4, 1, kRate});
    engine.SetThresholdDb(-100.0);
    engine.SetPhantomFreq(20.0);
    engine.SetPhantomMix(1.0);
    engine.SetSubMix(0.0);

    const int total = 344 * kBlock; // about four seconds
    const std::vector<double> out = Render(engine, testsig::Sines(total, kRate, {{100.0, 0.1}}));
    ASSERT_EQ(static_cast<int>(out.size()), total);

    constexpr int kFft = 32768;
    const std::vector<double> power = PowerSpectrum(out, total - kFft, kFft);
    // Reference: a 0 dBFS sine measured the same way.
    FwTypedBuf<double> window;
    MakeHann(kFft, window);
    double windowSum = 0.0;
    for (int i = 0; i < kFft; ++i)
        windowSum += window[i];
    const double fullScaleDb = 20.0 * std::log10(windowSum / 2.0);

    const Component first = Measure(power, kFft, 125.0);
    // The engine's spectrum of a -20 dBFS sine under a Hann window: 0.1 x 0.5 / 2, about -32 dB.
    EXPECT_NEAR(first.level - fullScaleDb, testsig::AmpToDb(0.025), 2.0);
    for (int k = 0; k < 10; ++k)
    {
        const double expectedHz = 125.0 + 25.0 * k;
        const Component c = Measure(power, kFft, expectedHz);
        EXPECT_NEAR(c.freq, expectedHz, 2.0) << "harmonic " << k;
        const double slope = -24.0 * std::log2(expectedHz / 125.0);
        EXPECT_NEAR(c.level - first.level, slope, 0.1)
            << "harmonic " << k << " at " << expectedHz << " Hz";
    }
    // Between the harmonics the spectrum is far below them.
    EXPECT_LT(Measure(power, kFft, 137.5).level, first.level - 40.0);
}

// Both mixes at 0: the output is the input delayed by the buffer length. Only the first frame
// differs, where the windows do not overlap fully yet; there it is still exactly what the STFT
// engine gives without the bass engine, since the mixes apply from the first frame.
TEST(SubraThroughStft, ZeroMixesPassTheInputDelayed)
{
    SubraProcess2 engine({kN, 4, 1, kRate});
    engine.SetThresholdDb(-100.0);
    engine.SetPhantomMix(0.0);
    engine.SetSubMix(0.0);
    engine.SetSubOrder(1);

    const int total = 12 * kN;
    const FwTypedBuf<double> input =
        testsig::Sines(total, kRate, {{80.0, 0.4}, {190.0, 0.2}, {1500.0, 0.1}});
    const std::vector<double> out = Render(engine, input);

    for (int t = 0; t < kN; ++t)
        ASSERT_EQ(out[t], 0.0) << t;
    double firstFrameDiff = 0.0;
    for (int t = kN; t < 2 * kN; ++t)
        firstFrameDiff = std::max(firstFrameDiff, std::fabs(out[t] - input[t - kN]));
    EXPECT_GT(firstFrameDiff, 0.01); // the windows' start-up
    ProcessObj bare({kN, 4, 1, kRate});
    const std::vector<double> dry = Render(bare, input);
    for (int t = 0; t < 2 * kN; ++t)
        ASSERT_EQ(out[t], dry[t]) << t;
    for (int t = 2 * kN; t < total; ++t)
        ASSERT_NEAR(out[t], input[t - kN], 2e-4) << t; // the windows' overlap-add ripple
}

// The engine on its own takes whatever it is fed: one sample that is not a number, or one far
// beyond any audio level, may spoil the frames that hold it, but the output recovers once they
// have passed, without a reset.
TEST(SubraThroughStft, RecoversFromOneNonFiniteOrHugeSample)
{
    const double bad[] = {std::nan(""), INFINITY, 1e103, -1e200};
    for (double value : bad)
    {
        SCOPED_TRACE(value);
        SubraProcess2 engine({kN, 4, 1, kRate});
        engine.SetThresholdDb(-100.0);
        engine.SetPhantomMix(1.0);
        engine.SetSubMix(1.0);
        FwTypedBuf<double> input = testsig::Sines(16 * kN, kRate, {{60.0, 0.3}, {130.0, 0.1}});
        input[3 * kN + 17] = value;
        const std::vector<double> out = Render(engine, input);
        double energy = 0.0;
        // Past the spoiled frames: the latency, one frame, and the filters' settling.
        for (size_t i = 8 * kN; i < out.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i;
            energy += out[i] * out[i];
        }
        EXPECT_GT(energy, 1.0);
        EXPECT_LT(energy, 1e6);
    }
}

TEST(SubraThroughStft, NonPositiveOverlapAtConstructionFallsBackLikeConfigure)
{
    // A zero overlap would make the hop a division by zero; the engine keeps to one frame per
    // buffer instead, the STFT engine's own fallback, and works as if built with it. The hooks
    // are called directly: the STFT engine would configure the overlap itself.
    auto hops = [](SubraProcess2& engine) {
        engine.SetSubMix(1.0);
        std::vector<double> out;
        const FwTypedBuf<double> sine = testsig::Sines(kN, kRate, {{80.0, 0.3}});
        for (int hop = 0; hop < 3; ++hop)
        {
            FwTypedBuf<double> spectrum = testsig::EngineSpectrum(sine);
            engine.OnSpectrum(&spectrum, nullptr);
            FwTypedBuf<double> frame = testsig::Zeros(kN);
            engine.OnResultPreOverlapAdd(&frame, nullptr);
            out.insert(out.end(), frame.Get(), frame.Get() + frame.GetSize());
        }
        return out;
    };
    SubraProcess2 reference({kN, 1, 1, kRate});
    const std::vector<double> expected = hops(reference);
    ASSERT_EQ(expected.size(), 3u * kN);
    for (int overlap : {0, -4})
    {
        SCOPED_TRACE(overlap);
        SubraProcess2 engine({kN, overlap, 1, kRate});
        EXPECT_EQ(hops(engine), expected);
    }
}
