// SPDX-License-Identifier: MIT
// Cost of the bass engine for one hop of one channel at 44.1 kHz (N = 2048, hop = 512 samples,
// 11.6 ms of audio): the tracker on the frame's spectrum, both synthesizers and both filters.
// The input is a bass line with its harmonics and a little noise, so the tracker always has
// partials to follow and both synthesizers are busy. Spectra are prepared beforehand; the
// transform itself belongs to the STFT engine's benchmark.
#include "Fft.h"
#include "NumericConstants.h"
#include "SubraProcess2.h"
#include "Windows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kN = 2048;
constexpr int kHop = kN / 4;
constexpr int kFrames = 64;
constexpr double kHopSeconds = kHop / kRate;

struct Material
{
    std::vector<FwTypedBuf<double>> spectra; // as the STFT engine hands them over
    std::vector<FwTypedBuf<double>> frames;  // windowed frames to overlap-add
};

// A bass line moving between four notes every eight hops, each note with five harmonics.
const Material& BassMaterial()
{
    static const Material material = [] {
        Material m;
        FftInit();
        FwTypedBuf<double> window;
        MakeHann(kN, window);
        std::mt19937 rng(5u);
        std::normal_distribution<double> noise(0.0, 0.01);
        const double notes[] = {41.2, 55.0, 73.4, 61.7};
        std::vector<double> work(2 * kN);
        for (int f = 0; f < kFrames; ++f)
        {
            const double f0 = notes[(f / 8) % 4];
            FwTypedBuf<double> frame;
            frame.Resize(kN);
            for (int i = 0; i < kN; ++i)
            {
                const double t = (static_cast<double>(f) * kHop + i) / kRate;
                double v = noise(rng);
                for (int h = 1; h <= 5; ++h)
                    v += 0.3 / h * std::sin(2.0 * kPi * f0 * h * t);
                frame[i] = v * window[i];
                work[2 * i] = frame[i] / kN;
                work[2 * i + 1] = 0.0;
            }
            Fft(work.data(), kN, false);
            FwTypedBuf<double> spectrum;
            spectrum.Resize(2 * kN);
            for (int k = 0; k < kN; ++k)
            {
                const int pos = FftPermIndex(kN, k);
                spectrum[2 * k] = work[2 * pos];
                spectrum[2 * k + 1] = work[2 * pos + 1];
            }
            m.spectra.push_back(spectrum);
            m.frames.push_back(frame);
        }
        return m;
    }();
    return material;
}

// Per-hop figures from the wall time of the measured loop: microseconds per hop and the share
// of the hop's 11.6 ms of audio that it costs.
class HopClock
{
public:
    HopClock() : mStart(std::chrono::steady_clock::now()) {}

    void Report(benchmark::State& state) const
    {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
        const double perHop =
            state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
        state.counters["us_per_hop"] = perHop * 1e6;
        state.counters["realtime_pct"] = 100.0 * perHop / kHopSeconds;
    }

private:
    std::chrono::steady_clock::time_point mStart;
};

// The whole engine: OnSpectrum (tracker) and OnResultPreOverlapAdd (phantom and sub-octave
// synthesizers, both low-pass filters, mixing).
void BM_SubraProcessHop(benchmark::State& state)
{
    const Material& m = BassMaterial();
    SubraProcess2 engine({kN, 4, 1, kRate});
    engine.SetThresholdDb(-100.0);
    engine.SetPhantomMix(1.0);
    engine.SetSubMix(1.0);
    engine.SetSubOrder(1);
    FwTypedBuf<double> spectrum;
    FwTypedBuf<double> frame;
    int f = 0;
    const HopClock clock;
    for (auto _ : state)
    {
        spectrum = m.spectra[f];
        frame = m.frames[f];
        engine.OnSpectrum(&spectrum, nullptr);
        engine.OnResultPreOverlapAdd(&frame, nullptr);
        benchmark::DoNotOptimize(frame.Get());
        f = (f + 1) % kFrames;
    }
    clock.Report(state);
    std::vector<PartialTracker4::Partial> tracked;
    engine.GetTracker().GetTrackedPartials(tracked);
    state.counters["tracked_partials"] = static_cast<double>(tracked.size());
    state.SetLabel("one channel, 44.1 kHz, bass line");
}

// The tracker alone: warping, peak search and track linking of one frame.
void BM_TrackerFrame(benchmark::State& state)
{
    const Material& m = BassMaterial();
    PartialTracker4 tracker(kN, kRate, 4);
    tracker.SetMaxFrequency(600.0);
    tracker.SetThresholdDb(-100.0);
    FwTypedBuf<double> mags;
    mags.Resize(kN / 2);
    FwTypedBuf<double> phases;
    phases.Resize(kN / 2);
    phases.Zero();
    int f = 0;
    const HopClock clock;
    for (auto _ : state)
    {
        const FwTypedBuf<double>& s = m.spectra[f];
        for (int k = 0; k < kN / 2; ++k)
            mags[k] = std::hypot(s[2 * k], s[2 * k + 1]);
        tracker.SetSpectrum(mags, phases);
        tracker.AnalyzeFrame();
        tracker.TrackFrame();
        benchmark::DoNotOptimize(tracker.GetCurrentPartials().data());
        f = (f + 1) % kFrames;
    }
    clock.Report(state);
}

// Ten phantom oscillators over one hop.
void BM_PhantomSynthHop(benchmark::State& state)
{
    SineSynth2 synth(kN, 4, kRate);
    std::vector<PartialTracker4::Partial> list(10);
    for (int k = 0; k < 10; ++k)
    {
        list[k].id = 20000 + 10000 * k;
        list[k].freq = 125.0 + 25.0 * k;
        list[k].ampDb = -20.0 - 3.0 * k;
    }
    FwTypedBuf<double> out;
    const HopClock clock;
    for (auto _ : state)
    {
        synth.SetPartials(list);
        synth.ComputeSamples(out);
        benchmark::DoNotOptimize(out.Get());
    }
    clock.Report(state);
}
} // namespace

BENCHMARK(BM_SubraProcessHop);
BENCHMARK(BM_TrackerFrame);
BENCHMARK(BM_PhantomSynthHop);
BENCHMARK_MAIN();
