// SPDX-License-Identifier: MIT
#include "Fft.h"

#include "FftKernels.h"
#include "NumericConstants.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using fft_detail::kMaxLog2;
using fft_detail::kMaxSize;

namespace
{

// One permutation run per size 2, 4, ..., 32768, the run of size n starting at offset n - 2.
constexpr int kPermEntries = 2 * kMaxSize - 2;

// Bin held at position i by the transform with kernel e^(+2 pi i jk/n): the first half holds
// the even bins, the third quarter the bins 4k + 1, the last quarter the bins 4k - 1.
std::uint32_t Scramble(std::uint32_t i, std::uint32_t n)
{
    if (n < 3)
        return i;
    if (i < n / 2)
        return 2 * Scramble(i, n / 2);
    const std::uint32_t ip = i - n / 2;
    const std::uint32_t q = n / 4;
    if (ip < q)
        return 4 * Scramble(ip, q) + 1;
    return (4 * Scramble(ip - q, q) - 1) & (n - 1);
}

bool ProcessorRunsWideKernels()
{
#if SUBRA_FFT_WIDE
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

const FftTables* BuildTables()
{
    // Never freed once built: transforms may run until the process ends. While it is being
    // filled it is held by a unique_ptr, so a failed allocation leaks nothing.
    std::unique_ptr<FftTables> t(new FftTables);
    for (int lg = 4; lg <= kMaxLog2; ++lg)
    {
        const int n = 1 << lg;
        const int count = (n <= kLargestQuarterTable ? n / 4 : n / 8) - 1;
        const std::vector<Twiddle>& half = t->twiddles[lg - 1];
        std::vector<Twiddle>& table = t->twiddles[lg];
        table.resize(static_cast<size_t>(count));
        for (int p = 0; p < count; ++p)
        {
            const int k = p + 1;
            // Even k is the half-size table's entry k/2: the same angle, the same numbers.
            if ((p & 1) && static_cast<int>(half.size()) >= k / 2)
            {
                table[static_cast<size_t>(p)] = half[static_cast<size_t>(k / 2 - 1)];
                continue;
            }
            const double theta = kTwoPi * k / n;
            table[static_cast<size_t>(p)] = {std::cos(theta), std::sin(theta)};
        }
    }
    t->perm.assign(kPermEntries, 0);
    for (std::uint32_t n = 2; n <= static_cast<std::uint32_t>(kMaxSize); n *= 2)
    {
        std::uint32_t* run = t->perm.data() + (n - 2);
        run[0] = 0;
        for (std::uint32_t i = 1; i < n; ++i)
            run[n - Scramble(i, n)] = i;
    }
    t->wide = ProcessorRunsWideKernels();
    return t.release();
}

} // namespace

const FftTables& fft_detail::GetTables()
{
    // A function-local static: built exactly once even when two instances start together.
    static const FftTables* tables = BuildTables();
    return *tables;
}

void FftInit()
{
    (void)fft_detail::GetTables();
}

void Fft(double* data, int n, bool inverse)
{
    if (!data)
        return;
    const FftTables& t = fft_detail::GetTables();
#if SUBRA_FFT_WIDE
    if (t.wide)
    {
        fft_detail::RunWide(data, n, inverse, t);
        return;
    }
#endif
    RunTransform(data, n, inverse, t);
}

void FftLowBins(double* data, int n, int bins)
{
    if (!data)
        return;
    const FftTables& t = fft_detail::GetTables();
#if SUBRA_FFT_WIDE
    if (t.wide)
    {
        fft_detail::RunWideLowBins(data, n, bins, t);
        return;
    }
#endif
    RunTransformLowBins(data, n, bins, t);
}

const std::uint32_t* FftPermRun(int n)
{
    if (n < 2 || n > kMaxSize || (n & (n - 1)) != 0)
        return nullptr;
    return fft_detail::GetTables().perm.data() + (n - 2);
}

int FftPermIndex(int n, int k)
{
    const std::uint32_t* run = FftPermRun(n);
    if (!run || k < 0 || k >= n)
        return k;
    return static_cast<int>(run[k]);
}
