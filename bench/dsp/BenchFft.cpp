// SPDX-License-Identifier: MIT
// Forward transforms of 2048, 4096 and 8192 points, ours next to FFTW's (complex double,
// in place, plan made with FFTW_MEASURE), with the time ratio printed at the end.
#include "Fft.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#if SUBRA_BENCH_WITH_FFTW
#include <fftw3.h>
#endif

namespace
{

// Finalize looks up exactly these sizes, so they must match the Arg lists on the registrations
// below; a size that was never run is skipped there without a message.
const int kSizes[] = {2048, 4096, 8192};

// Returns 2n doubles as interleaved real/imaginary pairs; the fixed seed makes every call return
// the same data, so our transform and FFTW's start from identical input.
std::vector<double> RandomComplex(int n)
{
    std::mt19937 rng(5u);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> data(2 * static_cast<size_t>(n));
    for (double& v : data)
        v = dist(rng);
    return data;
}

// The buffer is transformed in place on every iteration and never refilled, so each pass starts
// from the previous pass's output.
void BM_SubraFft(benchmark::State& state, bool inverse)
{
    const int n = static_cast<int>(state.range(0));
    FftInit();
    std::vector<double> data = RandomComplex(n);
    for (auto _ : state)
    {
        Fft(data.data(), n, inverse);
        benchmark::DoNotOptimize(data.data());
        // ClobberMemory makes the in-place writes count as observed, so the repeated transform
        // cannot be dropped from the loop.
        benchmark::ClobberMemory();
    }
    // One item per point, so items per second read as points per second.
    state.SetItemsProcessed(state.iterations() * n);
}

#if SUBRA_BENCH_WITH_FFTW
void RunFftw(benchmark::State& state, unsigned flags)
{
    const int n = static_cast<int>(state.range(0));
    auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
    // The plan is bound to this one array as both input and output, which is why the input is
    // copied in only after planning and why every fftw_execute reuses the same array.
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, flags);
    const std::vector<double> input = RandomComplex(n); // planning may overwrite the array
    for (int i = 0; i < n; ++i)
    {
        // fftw_complex holds the real part at [0] and the imaginary part at [1], matching the
        // interleaved layout of RandomComplex.
        data[i][0] = input[2 * i];
        data[i][1] = input[2 * i + 1];
    }
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // The plan is destroyed before the array it refers to is freed.
    fftw_destroy_plan(plan);
    fftw_free(data);
}

void BM_FftwMeasure(benchmark::State& state)
{
    RunFftw(state, FFTW_MEASURE);
}

// FFTW_ESTIMATE skips trial runs when planning, so comparing it with FFTW_MEASURE shows what
// measuring buys.
void BM_FftwEstimate(benchmark::State& state)
{
    RunFftw(state, FFTW_ESTIMATE);
}
#endif

// Prints the usual table and then, per size, our time over FFTW's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // CPU time, so that other work on a shared machine weighs less; with repetitions the
        // median stands for the benchmark.
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            // Once a name is in medians, its later single runs no longer overwrite the stored
            // median; without repetitions, the last single run is the one kept.
            if (run.run_type == Run::RT_Iteration && medians.count(run.run_name.str()) == 0)
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
                medians.insert(run.run_name.str());
            }
        }
    }

    // Names are rebuilt to match the registrations, for example "BM_SubraFft/forward" + "/2048".
    // Writing other + 3 skips the "BM_" prefix, printing "FftwMeasure". A ratio above 1 means ours
    // is slower. Without FFTW, nothing is printed.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (int n : kSizes)
        {
            const std::string size = "/" + std::to_string(n);
            const auto ours = times.find("BM_SubraFft/forward" + size);
            if (ours == times.end())
                continue;
            for (const char* other : {"BM_FftwMeasure", "BM_FftwEstimate"})
            {
                const auto theirs = times.find(other + size);
                if (theirs != times.end() && theirs->second > 0.0)
                    std::printf("ratio %5d points: ours / %s = %.2f (CPU time)\n", n, other + 3,
                                ours->second / theirs->second);
            }
        }
    }

private:
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace

BENCHMARK_CAPTURE(BM_SubraFft, forward, false)->Arg(2048)->Arg(4096)->Arg(8192);
BENCHMARK_CAPTURE(BM_SubraFft, inverse, true)->Arg(2048)->Arg(4096)->Arg(8192);
#if SUBRA_BENCH_WITH_FFTW
BENCHMARK(BM_FftwMeasure)->Arg(2048)->Arg(4096)->Arg(8192);
BENCHMARK(BM_FftwEstimate)->Arg(2048)->Arg(4096)->Arg(8192);
#endif

// Written out instead of BENCHMARK_MAIN so that RatioReporter replaces the default console
// reporter. Leftover unknown flags end the run with status 1.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
