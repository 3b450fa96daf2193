// SPDX-License-Identifier: MIT
// One stereo ZT Subra instance at 44.1 kHz rendering blocks: time per block, real-time factor,
// heap allocations per block once the first hops are done and the heap bytes the instance holds
// by then; on a bass line with defaults and with both mixes full (blocks of 512 and 32), and on
// a 1 kHz tone without bass. Also the cost of the recursive filters' decaying tails with and
// without flush-to-zero, and of the whole instance on a loud second followed by near-silence.
#include "AllocationCounter.h"
#include "IIRFilterLow12dB.h"
#include "NumericConstants.h"
#include "ScopedFlushDenormals.h"
#include "Subra.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
/// Samples rendered before counting: the buffer length at 44.1 kHz plus a few hops, so every
/// buffer has its working size.
constexpr int kWarmUpSamples = 4 * 2048;

using Signal = std::vector<std::vector<double>>;

/// A bass-rich stereo signal: a moving bass note with harmonics and some high content.
Signal BassSignal(size_t n)
{
    Signal s(2, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double f0 = 45.0 + 20.0 * std::floor(std::fmod(t * 2.0, 3.0));
        const double bass = 0.4 * std::sin(2 * kPi * f0 * t) + 0.2 * std::sin(4 * kPi * f0 * t) +
                            0.1 * std::sin(6 * kPi * f0 * t);
        s[0][i] = bass + 0.05 * std::sin(2 * kPi * 1800.0 * t);
        s[1][i] = 0.9 * bass + 0.05 * std::sin(2 * kPi * 2600.0 * t);
    }
    return s;
}

/// A 1 kHz tone and nothing in the bass: the tracker finds nothing to follow.
Signal HighTone(size_t n)
{
    Signal s(2, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        s[0][i] = 0.4 * std::sin(2 * kPi * 1000.0 * t);
        s[1][i] = 0.4 * std::sin(2 * kPi * 1000.0 * t + 0.5);
    }
    return s;
}

/// CPU seconds of the calling thread: the figure the real-time factor divides, so that other
/// programs on a busy machine count as little as possible.
double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

struct Instance
{
    Instance(bool fullMix, int block) : plugin(new Subra(TestInstanceInfo{}))
    {
        plugin->SetConnections(2, 2);
        plugin->ChangeSampleRate(kRate);
        plugin->ChangeBlockSize(block);
        if (fullMix)
        {
            plugin->GetParam(Subra::kPhantomMix)->SetValueClamped(100.0);
            plugin->GetParam(Subra::kSubMix)->SetValueClamped(100.0);
        }
        plugin->Initialize();
    }
    std::unique_ptr<Subra> plugin;
};

void RenderBlocks(benchmark::State& state, bool fullMix, Signal in)
{
    const int block = static_cast<int>(state.range(0));
    const size_t length = in[0].size();
    std::vector<double> outL(static_cast<size_t>(block)), outR(static_cast<size_t>(block));
    double* outs[2] = {outL.data(), outR.data()};

    const long heapBefore = AllocationCounter::LiveBytes();
    Instance inst(fullMix, block);

    // The first blocks size every buffer (the first hops run once a whole buffer length has
    // arrived); what follows must reuse them.
    size_t pos = 0;
    auto renderOne = [&] {
        double* ins[2] = {in[0].data() + pos, in[1].data() + pos};
        inst.plugin->RenderDouble(ins, outs, block);
        pos += static_cast<size_t>(block);
        if (pos + static_cast<size_t>(block) > length)
            pos = 0;
    };
    for (int done = 0; done < kWarmUpSamples; done += block)
        renderOne();
    const long heldBytes = AllocationCounter::LiveBytes() - heapBefore;

    AllocationCounter::Start();
    long blocks = 0;
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state)
    {
        renderOne();
        ++blocks;
        benchmark::DoNotOptimize(outL.data());
    }
    const double cpuSeconds = ThreadCpuSeconds() - cpuStart;
    const long allocations = AllocationCounter::Stop();

    // Printed in seconds with an SI prefix (u = microseconds).
    state.counters["time_per_block"] = benchmark::Counter(
        static_cast<double>(blocks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio rendered per second of CPU time: a plain factor.
    const double audioSeconds = static_cast<double>(blocks) * block / kRate;
    state.counters["realtime_x"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
    state.counters["allocs_per_block"] =
        blocks > 0 ? static_cast<double>(allocations) / static_cast<double>(blocks) : 0.0;
    state.counters["heap_bytes"] = benchmark::Counter(
        static_cast<double>(heldBytes), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

const Signal& BassLine()
{
    static const Signal s = BassSignal(static_cast<size_t>(kRate) * 4);
    return s;
}

void BM_SubraStereoDefaults(benchmark::State& state)
{
    RenderBlocks(state, false, BassLine());
}
void BM_SubraStereoFullMix(benchmark::State& state)
{
    RenderBlocks(state, true, BassLine());
}
void BM_SubraStereoHighTone(benchmark::State& state)
{
    static const Signal tone = HighTone(static_cast<size_t>(kRate) * 4);
    RenderBlocks(state, true, tone);
}
BENCHMARK(BM_SubraStereoDefaults)->ArgName("block")->Arg(kBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubraStereoFullMix)
    ->ArgName("block")
    ->Arg(kBlock)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubraStereoHighTone)->ArgName("block")->Arg(kBlock)->Unit(benchmark::kMicrosecond);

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
void BM_FilterTailWithoutFlush(benchmark::State& state)
{
    FilterTail(state, false);
}
void BM_FilterTailWithFlush(benchmark::State& state)
{
    FilterTail(state, true);
}
BENCHMARK(BM_FilterTailWithoutFlush)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterTailWithFlush)->Unit(benchmark::kMicrosecond);

/// The whole plugin on the same shape: one loud second, then near-silence (1e-300 steps
/// keep the input from being exactly silent, so the transforms and filters keep running).
void BM_SubraNearSilenceAfterLoud(benchmark::State& state)
{
    Instance inst(true, kBlock);
    const size_t length = static_cast<size_t>(kRate) * 6;
    auto in = BassSignal(length);
    for (int c = 0; c < 2; ++c)
        for (size_t i = static_cast<size_t>(kRate); i < length; ++i)
            in[c][i] = (i % 2 ? 1e-300 : -1e-300);
    std::vector<double> outL(kBlock), outR(kBlock);
    double* outs[2] = {outL.data(), outR.data()};
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state)
    {
        for (size_t pos = 0; pos + kBlock <= length; pos += kBlock)
        {
            double* ins[2] = {in[0].data() + pos, in[1].data() + pos};
            inst.plugin->RenderDouble(ins, outs, kBlock);
        }
        inst.plugin->HandleReset();
    }
    const double cpuSeconds = ThreadCpuSeconds() - cpuStart;
    const double audioSeconds =
        static_cast<double>(state.iterations()) * static_cast<double>(length) / kRate;
    state.counters["realtime_x"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
}
BENCHMARK(BM_SubraNearSilenceAfterLoud)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
