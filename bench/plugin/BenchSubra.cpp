// SPDX-License-Identifier: MIT
// One stereo ZT Subra instance at 44.1 kHz rendering blocks of 512 samples: time per block,
// real-time factor and heap allocations per block once the first block is done. Also the cost
// of the recursive filters' decaying tails with and without flush-to-zero.
#include "AllocationCounter.h"
#include "IIRFilterLow12dB.h"
#include "ScopedFlushDenormals.h"
#include "Subra.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
/// Blocks rendered before counting: the buffer length at 44.1 kHz plus a few hops.
constexpr int kWarmUpBlocks = 8;

/// A bass-rich stereo signal: a moving bass note with harmonics and some high content.
std::vector<std::vector<double>> BassSignal(size_t n)
{
    std::vector<std::vector<double>> s(2, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double f0 = 45.0 + 20.0 * std::floor(std::fmod(t * 2.0, 3.0));
        const double bass = 0.4 * std::sin(2 * M_PI * f0 * t) + 0.2 * std::sin(4 * M_PI * f0 * t) +
                            0.1 * std::sin(6 * M_PI * f0 * t);
        s[0][i] = bass + 0.05 * std::sin(2 * M_PI * 1800.0 * t);
        s[1][i] = 0.9 * bass + 0.05 * std::sin(2 * M_PI * 2600.0 * t);
    }
    return s;
}

struct Instance
{
    explicit Instance(bool fullMix) : plugin(new Subra(TestInstanceInfo{}))
    {
        plugin->SetConnections(2, 2);
        plugin->ChangeSampleRate(kRate);
        plugin->ChangeBlockSize(kBlock);
        if (fullMix)
        {
            plugin->GetParam(Subra::kPhantomMix)->SetValueClamped(100.0);
            plugin->GetParam(Subra::kSubMix)->SetValueClamped(100.0);
        }
        plugin->Initialize();
    }
    std::unique_ptr<Subra> plugin;
};

void RenderBlocks(benchmark::State& state, bool fullMix)
{
    Instance inst(fullMix);
    const size_t length = static_cast<size_t>(kRate) * 4;
    auto in = BassSignal(length);
    std::vector<double> outL(kBlock), outR(kBlock);
    double* outs[2] = {outL.data(), outR.data()};

    // The first blocks size every buffer (the first hops run once a whole buffer length has
    // arrived, in the fourth block); what follows must reuse them.
    size_t pos = 0;
    auto renderOne = [&] {
        double* ins[2] = {in[0].data() + pos, in[1].data() + pos};
        inst.plugin->RenderDouble(ins, outs, kBlock);
        pos += kBlock;
        if (pos + kBlock > length)
            pos = 0;
    };
    for (int i = 0; i < kWarmUpBlocks; ++i)
        renderOne();

    AllocationCounter::Start();
    long blocks = 0;
    for (auto _ : state)
    {
        renderOne();
        ++blocks;
        benchmark::DoNotOptimize(outL.data());
    }
    const long allocations = AllocationCounter::Stop();

    // Printed in seconds with an SI prefix (u = microseconds).
    state.counters["time_per_block"] = benchmark::Counter(
        static_cast<double>(blocks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Audio seconds rendered per CPU second.
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(blocks) * kBlock / kRate,
                                                      benchmark::Counter::kIsRate);
    state.counters["allocs_per_block"] =
        blocks > 0 ? static_cast<double>(allocations) / static_cast<double>(blocks) : 0.0;
}

void BM_SubraStereoDefaults(benchmark::State& state) { RenderBlocks(state, false); }
void BM_SubraStereoFullMix(benchmark::State& state) { RenderBlocks(state, true); }
BENCHMARK(BM_SubraStereoDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubraStereoFullMix)->Unit(benchmark::kMicrosecond);

/// A loud block followed by long near-silence through the dry low-pass: its tail decays into
/// subnormal numbers unless they are flushed.
void FilterTail(benchmark::State& state, bool flush)
{
    const int n = 1 << 16;
    std::vector<double> x(n, 0.0);
    for (int i = 0; i < 512; ++i)
        x[i] = std::sin(0.01 * i);
    for (auto _ : state)
    {
        std::unique_ptr<ScopedFlushDenormals> guard(flush ? new ScopedFlushDenormals : nullptr);
        IIRFilterLow12dB filter;
        filter.Init(500.0, kRate);
        double sum = 0.0;
        // Long decay: the state falls below the normal range after a few tens of thousands of
        // samples and stays there.
        for (int rep = 0; rep < 8; ++rep)
            for (int i = 0; i < n; ++i)
                sum += filter.Process(rep == 0 ? x[i] : 0.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 8 * n);
}
void BM_FilterTailWithoutFlush(benchmark::State& state) { FilterTail(state, false); }
void BM_FilterTailWithFlush(benchmark::State& state) { FilterTail(state, true); }
BENCHMARK(BM_FilterTailWithoutFlush)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterTailWithFlush)->Unit(benchmark::kMicrosecond);

/// The whole plugin on the same shape: one loud second, then near-silence (1e-300 steps
/// keep the input from being exactly silent, so the transforms and filters keep running).
void BM_SubraNearSilenceAfterLoud(benchmark::State& state)
{
    Instance inst(true);
    const size_t length = static_cast<size_t>(kRate) * 6;
    auto in = BassSignal(length);
    for (int c = 0; c < 2; ++c)
        for (size_t i = static_cast<size_t>(kRate); i < length; ++i)
            in[c][i] = (i % 2 ? 1e-300 : -1e-300);
    std::vector<double> outL(kBlock), outR(kBlock);
    double* outs[2] = {outL.data(), outR.data()};
    for (auto _ : state)
    {
        for (size_t pos = 0; pos + kBlock <= length; pos += kBlock)
        {
            double* ins[2] = {in[0].data() + pos, in[1].data() + pos};
            inst.plugin->RenderDouble(ins, outs, kBlock);
        }
        inst.plugin->HandleReset();
    }
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(length) / kRate,
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SubraNearSilenceAfterLoud)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
