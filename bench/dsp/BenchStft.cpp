// SPDX-License-Identifier: MIT
// Cost of one STFT hop for two channels with processing objects that do nothing: each
// iteration hands the engine one hop of samples, which runs exactly one hop.
#include "Fft.h"
#include "FftProcessObj16.h"
#include "ProcessObj.h"
#include "WindowType.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

void BM_StftHop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool skipInverse = state.range(1) != 0;
    const int hop = n / 4;
    FftInit();
    ProcessObj left({n, 4, 1, 44100.0}), right({n, 4, 1, 44100.0});
    FftProcessObj16 engine({&left, &right}, 2, 0, {n, 4, 1, 44100.0});
    engine.SetAnalysisWindow(-1, kWindowHann);
    engine.SetSynthesisWindow(-1, kWindowHann);
    engine.SetSkipInverse(-1, skipInverse);

    std::mt19937 rng(9u);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    ChannelList in(2), out(2);
    for (auto& buf : in)
    {
        buf.Resize(hop);
        for (int i = 0; i < hop; ++i)
            buf[i] = dist(rng);
    }
    // Past the latency, so that every measured block delivers output.
    for (int i = 0; i < 8; ++i)
        engine.ProcessBlock(in, nullptr, &out);
    for (auto _ : state)
    {
        engine.ProcessBlock(in, nullptr, &out);
        benchmark::DoNotOptimize(out[0].Get());
    }
    state.SetLabel(skipInverse ? "forward transform only (plugin setting)"
                               : "forward and inverse transforms");
}

} // namespace

BENCHMARK(BM_StftHop)
    ->ArgNames({"N", "skipInverse"})
    ->Args({2048, 1})
    ->Args({2048, 0})
    ->Args({4096, 1});
