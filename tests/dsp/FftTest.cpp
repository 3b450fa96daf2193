// SPDX-License-Identifier: MIT
#include "Fft.h"
#include "FftKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{

using Ref = std::complex<long double>;
const long double kPi = 3.14159265358979323846264338327950288L;

// Direct O(n^2) DFT in long double; the twiddle of each product is taken from an exact index
// (jk mod n), so the reference carries no accumulated phase error.
std::vector<Ref> DirectDft(const std::vector<Ref>& x, bool inverse)
{
    const size_t n = x.size();
    const long double sign = inverse ? 1.0L : -1.0L;
    // Table of the n roots of unity, w[m] = exp(sign · 2πi · m / n). The forward transform uses
    // the negative exponent and the inverse the positive one, with no 1/n scaling, so an inverse
    // of a forward gives n times the input, as the round-trip test expects.
    std::vector<Ref> w(n);
    for (size_t m = 0; m < n; ++m)
    {
        const long double a = sign * 2.0L * kPi * static_cast<long double>(m) / n;
        w[m] = Ref(std::cos(a), std::sin(a));
    }
    std::vector<Ref> out(n);
    for (size_t k = 0; k < n; ++k)
    {
        Ref sum = 0;
        // Reducing j·k modulo n picks the exact table entry: n = 8, j = 3, k = 5 gives 15 % 8 = 7.
        // This avoids recomputing a large angle whose rounding would grow with j·k.
        for (size_t j = 0; j < n; ++j)
            sum += x[j] * w[(j * k) % n];
        out[k] = sum;
    }
    return out;
}

// Plain recursive radix-2 decimation in time, in long double.
std::vector<Ref> Radix2(const std::vector<Ref>& x, bool inverse)
{
    const size_t n = x.size();
    // A single sample is its own DFT. Callers pass powers of two, so each halving stays even until
    // n reaches 1.
    if (n == 1)
        return x;
    std::vector<Ref> even(n / 2), odd(n / 2);
    for (size_t i = 0; i < n / 2; ++i)
    {
        even[i] = x[2 * i];
        odd[i] = x[2 * i + 1];
    }
    const std::vector<Ref> e = Radix2(even, inverse);
    const std::vector<Ref> o = Radix2(odd, inverse);
    const long double sign = inverse ? 1.0L : -1.0L;
    std::vector<Ref> out(n);
    // Butterfly step: out[k] = E[k] + W^k·O[k] and out[k + n/2] = E[k] − W^k·O[k], because W^(k +
    // n/2) = −W^k.
    for (size_t k = 0; k < n / 2; ++k)
    {
        const long double a = sign * 2.0L * kPi * static_cast<long double>(k) / n;
        const Ref t = Ref(std::cos(a), std::sin(a)) * o[k];
        out[k] = e[k] + t;
        out[k + n / 2] = e[k] - t;
    }
    return out;
}

std::vector<Ref> Reference(const std::vector<Ref>& x, bool inverse)
{
    // The direct sum costs n² products, so 32768 points would need about 1.07e9 of them. Above
    // 4096 points the long double radix-2 recursion takes over; both references keep far more
    // precision than the double transform under test.
    return x.size() <= 4096 ? DirectDft(x, inverse) : Radix2(x, inverse);
}

std::vector<Ref> RandomSignal(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<Ref> x(static_cast<size_t>(n));
    for (Ref& v : x)
    {
        // Real and imaginary parts are drawn in separate statements so the draw order is fixed and
        // the signal for a given seed is reproducible.
        const double re = dist(rng);
        const double im = dist(rng);
        v = Ref(re, im);
    }
    return x;
}

// Interleaved re/im doubles of a complex signal, ready for Fft.
std::vector<double> Interleave(const std::vector<Ref>& x)
{
    std::vector<double> data(2 * x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        data[2 * i] = static_cast<double>(x[i].real());
        data[2 * i + 1] = static_cast<double>(x[i].imag());
    }
    return data;
}

// sqrt(sum |got - want|^2) / sqrt(sum |want|^2)
double RelativeError(const std::vector<Ref>& got, const std::vector<Ref>& want)
{
    // Accumulating in long double keeps the error sum from losing bits before it is compared
    // against tolerances such as 1e-12.
    long double err = 0, norm = 0;
    for (size_t i = 0; i < want.size(); ++i)
    {
        err += std::norm(got[i] - want[i]);
        norm += std::norm(want[i]);
    }
    // std::norm is the squared magnitude, so this is a ratio of L2 norms. For example, want = {1,
    // 0} and got = {1, 0.001} give sqrt(1e-6 / 1) = 1e-3.
    return static_cast<double>(std::sqrt(err / norm));
}

std::vector<int> AllSizes()
{
    std::vector<int> sizes;
    // 15 sizes: 2, 4, …, 32768.
    for (int n = 2; n <= 32768; n *= 2)
        sizes.push_back(n);
    return sizes;
}

class FftSizes : public ::testing::TestWithParam<int>
{
};

TEST_P(FftSizes, ForwardMatchesReferenceInScrambledOrder)
{
    const int n = GetParam();
    // Each test adds its own seed offset to n, so the tests exercise different signals.
    const std::vector<Ref> x = RandomSignal(n, 1000u + static_cast<unsigned>(n));
    std::vector<double> data = Interleave(x);
    Fft(data.data(), n, false);

    std::vector<Ref> got(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        // Fft leaves the spectrum scrambled; FftPermIndex gives the slot where natural bin k
        // lands, and this loop gathers the bins back into natural order.
        const int p = FftPermIndex(n, k);
        got[k] = Ref(data[2 * p], data[2 * p + 1]);
    }
    EXPECT_LT(RelativeError(got, Reference(x, false)), 1e-9) << "n = " << n;
}

TEST_P(FftSizes, InverseOfScrambledSpectrumMatchesReference)
{
    const int n = GetParam();
    const std::vector<Ref> spectrum = RandomSignal(n, 2000u + static_cast<unsigned>(n));
    std::vector<double> data(2 * static_cast<size_t>(n));
    // The inverse takes its input in the scrambled layout the forward produces and returns samples
    // in natural order, so the spectrum is scattered to the scrambled slots first.
    for (int k = 0; k < n; ++k)
    {
        const int p = FftPermIndex(n, k);
        data[2 * p] = static_cast<double>(spectrum[k].real());
        data[2 * p + 1] = static_cast<double>(spectrum[k].imag());
    }
    Fft(data.data(), n, true);

    std::vector<Ref> got(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        got[i] = Ref(data[2 * i], data[2 * i + 1]);
    EXPECT_LT(RelativeError(got, Reference(spectrum, true)), 1e-9) << "n = " << n;
}

TEST_P(FftSizes, ForwardThenInverseGivesInputTimesN)
{
    const int n = GetParam();
    const std::vector<Ref> x = RandomSignal(n, 3000u + static_cast<unsigned>(n));
    std::vector<double> data = Interleave(x);
    // Forward then inverse cancels the scrambling, and the missing normalisation leaves n·x. No
    // reference transform is involved, so the bound is tighter.
    Fft(data.data(), n, false);
    Fft(data.data(), n, true);
    std::vector<Ref> got(static_cast<size_t>(n)), want(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        got[i] = Ref(data[2 * i], data[2 * i + 1]);
        want[i] = x[i] * static_cast<long double>(n);
    }
    EXPECT_LT(RelativeError(got, want), 1e-12) << "n = " << n;
}

// The low bins alone hold exactly what the whole transform gives them, for any count of bins;
// with some left out the work really shrinks, so the other positions differ somewhere.
TEST_P(FftSizes, LowBinsAreThoseOfTheWholeTransform)
{
    const int n = GetParam();
    const std::vector<double> input = Interleave(RandomSignal(n, 5000u + static_cast<unsigned>(n)));
    std::vector<double> whole = input;
    Fft(whole.data(), n, false);
    const fft_detail::FftTables& tables = fft_detail::GetTables();
    // Some counts repeat or fall out of range for small n. For n = 2, n/16 = 0 and n/8 + 3 = 3,
    // which the guard below skips.
    for (int bins : {0, 1, 2, 3, 5, n / 16, n / 8 + 3, n / 4, n / 2 - 1, n / 2, n - 1, n})
    {
        if (bins < 0 || bins > n)
            continue;
        std::vector<double> low = input, baseline = input;
        FftLowBins(low.data(), n, bins);
        // Each kept bin is compared bit for bit with ASSERT_EQ, not within a tolerance.
        RunTransformLowBins(baseline.data(), n, bins, tables); // the build without AVX
        for (int k = 0; k < bins; ++k)
        {
            const int p = FftPermIndex(n, k);
            ASSERT_EQ(low[2 * p], whole[2 * p]) << "n = " << n << ", bin " << k << " of " << bins;
            ASSERT_EQ(low[2 * p + 1], whole[2 * p + 1]) << "n = " << n << ", bin " << k;
            ASSERT_EQ(baseline[2 * p], whole[2 * p]) << "n = " << n << ", bin " << k;
            ASSERT_EQ(baseline[2 * p + 1], whole[2 * p + 1]) << "n = " << n << ", bin " << k;
        }
        // From 64 points up, keeping at most an eighth of the bins must leave some other slot
        // different from the full transform.
        if (n >= 64 && bins <= n / 8)
        {
            EXPECT_NE(low, whole) << "n = " << n << ", " << bins << " bins: nothing left out";
        }
    }
}

TEST_P(FftSizes, PermutationRunIsABijectionWithDcFirst)
{
    const int n = GetParam();
    // Counts how often each slot is hit; every count must end up exactly 1.
    std::vector<int> seen(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k)
    {
        const int p = FftPermIndex(n, k);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, n);
        ++seen[p];
    }
    for (int p = 0; p < n; ++p)
        EXPECT_EQ(seen[p], 1) << "position " << p << " of size " << n;
    EXPECT_EQ(FftPermIndex(n, 0), 0);
}

TEST_P(FftSizes, ImpulseGivesFlatSpectrumAndBack)
{
    const int n = GetParam();
    std::vector<double> data(2 * static_cast<size_t>(n), 0.0);
    // A unit impulse at sample 0 makes every product x[0]·w^0 = 1, so each bin should be exactly 1
    // + 0i.
    data[0] = 1.0;
    Fft(data.data(), n, false);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_NEAR(data[2 * i], 1.0, 1e-15);
        EXPECT_NEAR(data[2 * i + 1], 0.0, 1e-15);
    }
    Fft(data.data(), n, true);
    // The inverse of the flat spectrum is unnormalised, so it returns n at sample 0; the tolerance
    // scales with n.
    EXPECT_NEAR(data[0], n, 1e-9 * n);
    for (int i = 1; i < n; ++i)
        ASSERT_NEAR(std::hypot(data[2 * i], data[2 * i + 1]), 0.0, 1e-9) << "position " << i;
}

// Runs every FftSizes test once per size from AllSizes.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FftSizes, ::testing::ValuesIn(AllSizes()));

TEST(FftPermutation, SmallSizesFollowTheSplitRadixOrder)
{
    // Position of each natural bin: the first half holds the even bins, the third quarter the
    // bins 4k + 3 and the last quarter the bins 4k + 1, each quarter in its own scrambled order.
    struct Case
    {
        int n;
        std::vector<int> positions;
    };
    // For n = 8, the even bins 0, 2, 4, 6 sit at slots 0, 3, 1, 2, the same order as the n = 4
    // row. Bins 3 and 7 sit at 5 and 4, and bins 1 and 5 at 6 and 7.
    const Case cases[] = {
        {2, {0, 1}},
        {4, {0, 3, 1, 2}},
        {8, {0, 6, 3, 5, 1, 7, 2, 4}},
    };
    for (const Case& c : cases)
        for (int k = 0; k < c.n; ++k)
            EXPECT_EQ(FftPermIndex(c.n, k), c.positions[k]) << "n = " << c.n << ", bin " << k;
}

TEST(FftPermutation, OutOfRangeQueriesReturnTheBinItself)
{
    const struct
    {
        int n;
        int k;
    } cases[] = {{0, 0}, {1, 0}, {3, 2}, {6, 5}, {65536, 70000}, {-4, 1}, {8, 8}, {8, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FftPermIndex(c.n, c.k), c.k) << "n = " << c.n << ", k = " << c.k;
}

TEST(FftSizeGuard, UnsupportedSizesLeaveTheDataUntouched)
{
    for (int n : {-8, 0, 1, 3, 6, 12, 1000, 65536})
    {
        // Non-positive sizes still get a two-double buffer, so there is something to check for
        // writes.
        const int count = n > 0 ? n : 1;
        std::vector<double> data(2 * static_cast<size_t>(count));
        // Distinct nonzero values, so any write, even a zero, shows up in the comparison.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<double>(i) + 0.5;
        const std::vector<double> before = data;
        Fft(data.data(), n, false);
        EXPECT_EQ(data, before) << "forward, n = " << n;
        Fft(data.data(), n, true);
        EXPECT_EQ(data, before) << "inverse, n = " << n;
    }
    Fft(nullptr, 1024, false); // a null buffer is ignored, not dereferenced
}

TEST(FftInstructionSets, EveryBuildOfTheKernelsGivesTheSameNumbers)
{
    // This test is compiled for the baseline instruction set; Fft may pick kernels built for a
    // wider one at run time. Both must agree to the last bit.
    const fft_detail::FftTables& tables = fft_detail::GetTables();
    for (int n = 2; n <= 32768; n *= 2)
        for (bool inverse : {false, true})
        {
            const std::vector<double> input = Interleave(RandomSignal(n, 4000u + n));
            std::vector<double> viaFft = input, baseline = input;
            Fft(viaFft.data(), n, inverse);
            RunTransform(baseline.data(), n, inverse, tables);
            // memcmp compares the bytes, so even −0.0 against 0.0 counts as a difference.
            ASSERT_EQ(std::memcmp(viaFft.data(), baseline.data(), sizeof(double) * viaFft.size()),
                      0)
                << "n = " << n << (inverse ? ", inverse" : ", forward");
        }
}

TEST(FftConcurrency, TransformsStartedTogetherOnTwoThreadsAgree)
{
    // Each test runs in a fresh process, so the tables are built while both threads race for
    // them.
    const int n = 4096;
    const std::vector<Ref> x = RandomSignal(n, 77u);
    const std::vector<double> input = Interleave(x);
    std::vector<double> a = input, b = input;
    // One thread builds the tables lazily inside Fft while the other calls FftInit first, so both
    // initialisation paths race.
    std::thread ta([&] { Fft(a.data(), n, false); });
    std::thread tb([&] {
        FftInit();
        Fft(b.data(), n, false);
    });
    ta.join();
    tb.join();
    EXPECT_EQ(a, b);
    std::vector<double> c = input;
    // A third run, after the tables exist, must match the racing runs.
    Fft(c.data(), n, false);
    EXPECT_EQ(a, c);
}

} // namespace
