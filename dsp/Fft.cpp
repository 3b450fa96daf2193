// SPDX-License-Identifier: MIT
#include "Fft.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

constexpr int kMaxLog2 = 15;
constexpr int kMaxSize = 1 << kMaxLog2; // 32768 points
// One permutation run per size 2, 4, ..., 32768, the run of size n starting at offset n - 2.
constexpr int kPermEntries = 2 * kMaxSize - 2;
// Up to 512 points a size keeps the twiddles of a whole quarter; from 1024 on only of an
// eighth, and the pass mirrors them for the second eighth.
constexpr int kLargestQuarterTable = 512;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrtHalf = 0.70710678118654752440; // cos(pi/4) = sin(pi/4)

struct Twiddle
{
    double c; // cos(2 pi k / n)
    double s; // sin(2 pi k / n)
};

struct FftTables
{
    std::vector<Twiddle> twiddles[kMaxLog2 + 1]; // by log2 of the size, sizes 16 ... 32768
    std::vector<std::uint32_t> perm;
};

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

const FftTables* BuildTables()
{
    // Never freed: transforms may run until the process ends.
    auto* t = new FftTables;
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
    return t;
}

const FftTables& Tables()
{
    // A function-local static: built exactly once even when two instances start together.
    static const FftTables* tables = BuildTables();
    return *tables;
}

// One split-radix step of the forward transform: the n points become a half-size problem (even
// bins) in the first half, the bins 4k - 1 in the third quarter and the bins 4k + 1 in the last
// quarter, each quarter already multiplied by its twiddles.
struct ForwardButterfly
{
    // Leaves a + c and b + d in place; p = t1 + i t2 and m = t1 - i t2 (t1 = a - c,
    // t2 = b - d) still to be twiddled by e^(+i theta) and e^(-i theta).
    static inline void Split(double* a, double* b, const double* c, const double* d, double& pr,
                             double& pi, double& mr, double& mi)
    {
        const double t1r = a[0] - c[0], t1i = a[1] - c[1];
        const double t2r = b[0] - d[0], t2i = b[1] - d[1];
        a[0] = a[0] + c[0];
        a[1] = a[1] + c[1];
        b[0] = b[0] + d[0];
        b[1] = b[1] + d[1];
        pr = t1r - t2i;
        pi = t1i + t2r;
        mr = t1r + t2i;
        mi = t1i - t2r;
    }
    static inline void Apply(double* a, double* b, double* c, double* d, double wc, double ws)
    {
        double pr, pi, mr, mi;
        Split(a, b, c, d, pr, pi, mr, mi);
        c[0] = pr * wc - pi * ws;
        c[1] = pr * ws + pi * wc;
        d[0] = mr * wc + mi * ws;
        d[1] = mi * wc - mr * ws;
    }
    static inline void ApplyUnit(double* a, double* b, double* c, double* d)
    {
        double pr, pi, mr, mi;
        Split(a, b, c, d, pr, pi, mr, mi);
        c[0] = pr;
        c[1] = pi;
        d[0] = mr;
        d[1] = mi;
    }
    static inline void ApplyEighth(double* a, double* b, double* c, double* d)
    {
        double pr, pi, mr, mi;
        Split(a, b, c, d, pr, pi, mr, mi);
        c[0] = (pr - pi) * kSqrtHalf;
        c[1] = (pr + pi) * kSqrtHalf;
        d[0] = (mr + mi) * kSqrtHalf;
        d[1] = (mi - mr) * kSqrtHalf;
    }
};

// The transposed step of the inverse transform: the half-size result (natural order) in the
// first half and the two quarter results are twiddled and recombined into n natural points.
struct InverseButterfly
{
    static inline void Combine(double* a, double* b, double* c, double* d, double pr, double pi,
                               double mr, double mi)
    {
        const double sr = pr + mr, si = pi + mi;
        const double dr = pr - mr, di = pi - mi;
        const double u0r = a[0], u0i = a[1], u1r = b[0], u1i = b[1];
        a[0] = u0r + sr;
        a[1] = u0i + si;
        c[0] = u0r - sr;
        c[1] = u0i - si;
        b[0] = u1r - di;
        b[1] = u1i + dr;
        d[0] = u1r + di;
        d[1] = u1i - dr;
    }
    static inline void Apply(double* a, double* b, double* c, double* d, double wc, double ws)
    {
        // The last quarter holds the bins 4k + 1, the third the bins 4k - 1.
        const double pr = d[0] * wc - d[1] * ws, pi = d[0] * ws + d[1] * wc;
        const double mr = c[0] * wc + c[1] * ws, mi = c[1] * wc - c[0] * ws;
        Combine(a, b, c, d, pr, pi, mr, mi);
    }
    static inline void ApplyUnit(double* a, double* b, double* c, double* d)
    {
        Combine(a, b, c, d, d[0], d[1], c[0], c[1]);
    }
    static inline void ApplyEighth(double* a, double* b, double* c, double* d)
    {
        const double pr = (d[0] - d[1]) * kSqrtHalf, pi = (d[0] + d[1]) * kSqrtHalf;
        const double mr = (c[0] + c[1]) * kSqrtHalf, mi = (c[1] - c[0]) * kSqrtHalf;
        Combine(a, b, c, d, pr, pi, mr, mi);
    }
};

// Runs the butterfly of one split-radix step over the n/4 groups of an n-point block, with the
// twiddles of that size.
template <int N, class Butterfly>
inline void Pass(double* x, const FftTables& tables)
{
    constexpr int Q = N / 4;
    double* a = x;
    double* b = x + 2 * Q;
    double* c = x + 4 * Q;
    double* d = x + 6 * Q;
    Butterfly::ApplyUnit(a, b, c, d);
    if constexpr (N == 8)
    {
        Butterfly::ApplyEighth(a + 2, b + 2, c + 2, d + 2);
    }
    else if constexpr (N <= kLargestQuarterTable)
    {
        const Twiddle* tw = tables.twiddles[__builtin_ctz(N)].data();
        for (int j = 1; j < Q; ++j)
            Butterfly::Apply(a + 2 * j, b + 2 * j, c + 2 * j, d + 2 * j, tw[j - 1].c, tw[j - 1].s);
    }
    else
    {
        constexpr int E = N / 8;
        const Twiddle* tw = tables.twiddles[__builtin_ctz(N)].data();
        for (int j = 1; j < E; ++j)
            Butterfly::Apply(a + 2 * j, b + 2 * j, c + 2 * j, d + 2 * j, tw[j - 1].c, tw[j - 1].s);
        Butterfly::ApplyEighth(a + 2 * E, b + 2 * E, c + 2 * E, d + 2 * E);
        // Angle 2 pi (n/4 - j)/n: cosine and sine of the mirrored angle trade places.
        for (int j = E + 1; j < Q; ++j)
        {
            const Twiddle& w = tw[Q - j - 1];
            Butterfly::Apply(a + 2 * j, b + 2 * j, c + 2 * j, d + 2 * j, w.s, w.c);
        }
    }
}

// Forward: one split-radix step, then the half and the two quarters. Inverse: the transposed
// order, sub-transforms first and the recombining step last.
template <int N, bool Inverse>
void Transform(double* x, const FftTables& tables)
{
    if constexpr (N == 2)
    {
        const double ar = x[0], ai = x[1];
        x[0] = ar + x[2];
        x[1] = ai + x[3];
        x[2] = ar - x[2];
        x[3] = ai - x[3];
    }
    else if constexpr (N > 2)
    {
        if constexpr (!Inverse)
            Pass<N, ForwardButterfly>(x, tables);
        Transform<N / 2, Inverse>(x, tables);
        Transform<N / 4, Inverse>(x + N, tables);
        Transform<N / 4, Inverse>(x + N + N / 2, tables);
        if constexpr (Inverse)
            Pass<N, InverseButterfly>(x, tables);
    }
}

template <int N>
void Run(double* x, bool inverse, const FftTables& tables)
{
    if (inverse)
        Transform<N, true>(x, tables);
    else
        Transform<N, false>(x, tables);
}

} // namespace

void FftInit()
{
    (void)Tables();
}

void Fft(double* data, int n, bool inverse)
{
    if (!data)
        return;
    const FftTables& t = Tables();
    switch (n)
    {
    case 2: Run<2>(data, inverse, t); break;
    case 4: Run<4>(data, inverse, t); break;
    case 8: Run<8>(data, inverse, t); break;
    case 16: Run<16>(data, inverse, t); break;
    case 32: Run<32>(data, inverse, t); break;
    case 64: Run<64>(data, inverse, t); break;
    case 128: Run<128>(data, inverse, t); break;
    case 256: Run<256>(data, inverse, t); break;
    case 512: Run<512>(data, inverse, t); break;
    case 1024: Run<1024>(data, inverse, t); break;
    case 2048: Run<2048>(data, inverse, t); break;
    case 4096: Run<4096>(data, inverse, t); break;
    case 8192: Run<8192>(data, inverse, t); break;
    case 16384: Run<16384>(data, inverse, t); break;
    case 32768: Run<32768>(data, inverse, t); break;
    default: break; // not a supported size: leave the data alone
    }
}

int FftPermIndex(int n, int k)
{
    if (n < 2 || n > kMaxSize || (n & (n - 1)) != 0 || k < 0 || k >= n)
        return k;
    return static_cast<int>(Tables().perm[static_cast<size_t>(n - 2 + k)]);
}
