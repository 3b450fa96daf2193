// SPDX-License-Identifier: MIT
#pragma once

// The split-radix kernels of Fft, shared by the translation units that compile them for
// different instruction sets (the plain build, and one with AVX chosen at run time). The
// kernels live in an unnamed namespace on purpose: each unit gets its own copy, built with its
// own instruction set. Both copies perform the same additions and multiplications in the same
// order, so they give the same numbers.

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

#if defined(__GNUC__)
#define SUBRA_FFT_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define SUBRA_FFT_ALWAYS_INLINE inline
#endif

namespace fft_detail
{

constexpr int kMaxLog2 = 15;
constexpr int kMaxSize = 1 << kMaxLog2; // 32768 points
// Up to 512 points a size keeps the twiddles of a whole quarter; from 1024 on only of an
// eighth, and the pass mirrors them for the second eighth.
constexpr int kLargestQuarterTable = 512;

struct Twiddle
{
    double c; // cos(2 pi k / n)
    double s; // sin(2 pi k / n)
};

struct FftTables
{
    std::vector<Twiddle> twiddles[kMaxLog2 + 1]; // by log2 of the size, sizes 16 ... 32768
    std::vector<std::uint32_t> perm;
    bool wide = false; // the processor runs the AVX kernels
};

/// The process-wide tables, built on first use.
const FftTables& GetTables();

/// Runs the n-point transform with the AVX kernels (built only where the compiler can).
void RunWide(double* data, int n, bool inverse, const FftTables& tables);

/// The forward n-point transform as far as bins 0 ... bins - 1, with the AVX kernels.
void RunWideLowBins(double* data, int n, int bins, const FftTables& tables);

} // namespace fft_detail

namespace
{

using fft_detail::FftTables;
using fft_detail::kLargestQuarterTable;
using fft_detail::Twiddle;

constexpr double kSqrtHalf = 0.70710678118654752440; // cos(pi/4) = sin(pi/4)

// One complex value. With SSE2 it lives in one register; the operations are the same
// additions and multiplications either way, so both forms give the same numbers.
#if defined(__SSE2__)
struct Cx
{
    __m128d v;
};
// clang-format off
inline Cx Load(const double* p, Cx) { return {_mm_loadu_pd(p)}; }
inline void Store(double* p, Cx x) { _mm_storeu_pd(p, x.v); }
inline Cx operator+(Cx x, Cx y) { return {_mm_add_pd(x.v, y.v)}; }
inline Cx operator-(Cx x, Cx y) { return {_mm_sub_pd(x.v, y.v)}; }
inline Cx operator*(Cx x, double k) { return {_mm_mul_pd(x.v, _mm_set1_pd(k))}; }
inline Cx Swap(Cx x) { return {_mm_shuffle_pd(x.v, x.v, 1)}; }
inline Cx NegRe(Cx x) { return {_mm_xor_pd(x.v, _mm_set_pd(0.0, -0.0))}; }
inline Cx NegIm(Cx x) { return {_mm_xor_pd(x.v, _mm_set_pd(-0.0, 0.0))}; }
// clang-format on
#else
struct Cx
{
    double re, im;
};
// clang-format off
inline Cx Load(const double* p, Cx) { return {p[0], p[1]}; }
inline void Store(double* p, Cx x)
{
    p[0] = x.re;
    p[1] = x.im;
}
inline Cx operator+(Cx x, Cx y) { return {x.re + y.re, x.im + y.im}; }
inline Cx operator-(Cx x, Cx y) { return {x.re - y.re, x.im - y.im}; }
inline Cx operator*(Cx x, double k) { return {x.re * k, x.im * k}; }
inline Cx Swap(Cx x) { return {x.im, x.re}; }
inline Cx NegRe(Cx x) { return {-x.re, x.im}; }
inline Cx NegIm(Cx x) { return {x.re, -x.im}; }
// clang-format on
#endif

// The lane type that goes with a twiddle type: one complex value per plain twiddle.
template <class W>
struct LaneOf
{
    using type = Cx;
};

#if defined(__AVX__)
// Two neighbouring groups (j and j + 1) in one 256-bit register; their twiddles come as
// (c, c, c', c') and (s, s, s', s').
struct Cx2
{
    __m256d v;
};
// clang-format off
inline Cx2 Load(const double* p, Cx2) { return {_mm256_loadu_pd(p)}; }
inline void Store(double* p, Cx2 x) { _mm256_storeu_pd(p, x.v); }
inline Cx2 operator+(Cx2 x, Cx2 y) { return {_mm256_add_pd(x.v, y.v)}; }
inline Cx2 operator-(Cx2 x, Cx2 y) { return {_mm256_sub_pd(x.v, y.v)}; }
inline Cx2 operator*(Cx2 x, Cx2 k) { return {_mm256_mul_pd(x.v, k.v)}; }
inline Cx2 Swap(Cx2 x) { return {_mm256_permute_pd(x.v, 0x5)}; }
inline Cx2 NegRe(Cx2 x) { return {_mm256_xor_pd(x.v, _mm256_set_pd(0.0, -0.0, 0.0, -0.0))}; }
inline Cx2 NegIm(Cx2 x) { return {_mm256_xor_pd(x.v, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0))}; }
// clang-format on

template <>
struct LaneOf<Cx2>
{
    using type = Cx2;
};

// The twiddles at w[0] and w[1] for groups j and j + 1.
inline void TwiddlePair(const Twiddle* w, Cx2& c, Cx2& s)
{
    const __m256d v = _mm256_loadu_pd(&w->c);
    c = {_mm256_unpacklo_pd(v, v)};
    s = {_mm256_unpackhi_pd(v, v)};
}
// Mirrored: groups j and j + 1 use the entries w[1] and w[0], cosine and sine trading places.
inline void MirroredTwiddlePair(const Twiddle* w, Cx2& c, Cx2& s)
{
    const __m256d v = _mm256_loadu_pd(&w->c);
    const __m256d swapped = _mm256_permute2f128_pd(v, v, 1);
    c = {_mm256_unpackhi_pd(swapped, swapped)};
    s = {_mm256_unpacklo_pd(swapped, swapped)};
}
#endif

// x (c + i s) and x (c - i s).
template <class V, class W>
SUBRA_FFT_ALWAYS_INLINE V MulW(V x, W c, W s)
{
    return x * c + NegRe(Swap(x) * s);
}
template <class V, class W>
SUBRA_FFT_ALWAYS_INLINE V MulConjW(V x, W c, W s)
{
    return x * c + NegIm(Swap(x) * s);
}
// x (1 + i) and x (1 - i), before the common factor sqrt(1/2).
// clang-format off
inline Cx MulOnePlusI(Cx x) { return x + NegRe(Swap(x)); }
inline Cx MulOneMinusI(Cx x) { return x + NegIm(Swap(x)); }
// clang-format on

// One split-radix step of the forward transform: the n points become a half-size problem (even
// bins) in the first half, the bins 4k - 1 in the third quarter and the bins 4k + 1 in the last
// quarter, each quarter already multiplied by its twiddles.
struct ForwardButterfly
{
    // Leaves a + c and b + d in place; p = t1 + i t2 and m = t1 - i t2 (t1 = a - c,
    // t2 = b - d) are still to be twiddled by e^(+i theta) and e^(-i theta).
    template <class V>
    static SUBRA_FFT_ALWAYS_INLINE void Split(double* a, double* b, const double* c,
                                              const double* d, V& p, V& m)
    {
        const V va = Load(a, V{}), vb = Load(b, V{}), vc = Load(c, V{}), vd = Load(d, V{});
        Store(a, va + vc);
        Store(b, vb + vd);
        const V t1 = va - vc;
        const V t2 = Swap(vb - vd);
        p = t1 + NegRe(t2);
        m = t1 + NegIm(t2);
    }
    template <class W>
    static SUBRA_FFT_ALWAYS_INLINE void Apply(double* a, double* b, double* c, double* d, W wc,
                                              W ws)
    {
        typename LaneOf<W>::type p, m;
        Split(a, b, c, d, p, m);
        Store(c, MulW(p, wc, ws));
        Store(d, MulConjW(m, wc, ws));
    }
    static SUBRA_FFT_ALWAYS_INLINE void ApplyUnit(double* a, double* b, double* c, double* d)
    {
        Cx p, m;
        Split(a, b, c, d, p, m);
        Store(c, p);
        Store(d, m);
    }
    static SUBRA_FFT_ALWAYS_INLINE void ApplyEighth(double* a, double* b, double* c, double* d)
    {
        Cx p, m;
        Split(a, b, c, d, p, m);
        Store(c, MulOnePlusI(p) * kSqrtHalf);
        Store(d, MulOneMinusI(m) * kSqrtHalf);
    }
};

// The transposed step of the inverse transform: the half-size result (natural order) in the
// first half and the two quarter results are twiddled and recombined into n natural points.
// The last quarter holds the bins 4k + 1, the third the bins 4k - 1.
struct InverseButterfly
{
    template <class V>
    static SUBRA_FFT_ALWAYS_INLINE void Combine(double* a, double* b, double* c, double* d, V p,
                                                V m)
    {
        const V sum = p + m;
        const V diff = Swap(p - m);
        const V u0 = Load(a, V{}), u1 = Load(b, V{});
        Store(a, u0 + sum);
        Store(c, u0 - sum);
        Store(b, u1 + NegRe(diff));
        Store(d, u1 + NegIm(diff));
    }
    template <class W>
    static SUBRA_FFT_ALWAYS_INLINE void Apply(double* a, double* b, double* c, double* d, W wc,
                                              W ws)
    {
        using V = typename LaneOf<W>::type;
        Combine(a, b, c, d, MulW(Load(d, V{}), wc, ws), MulConjW(Load(c, V{}), wc, ws));
    }
    static SUBRA_FFT_ALWAYS_INLINE void ApplyUnit(double* a, double* b, double* c, double* d)
    {
        Combine(a, b, c, d, Load(d, Cx{}), Load(c, Cx{}));
    }
    static SUBRA_FFT_ALWAYS_INLINE void ApplyEighth(double* a, double* b, double* c, double* d)
    {
        Combine(a, b, c, d, MulOnePlusI(Load(d, Cx{})) * kSqrtHalf,
                MulOneMinusI(Load(c, Cx{})) * kSqrtHalf);
    }
};

// The twiddled butterflies of groups first ... last - 1, twiddle of group j at tw[j - 1], or,
// mirrored, at tw[q - j - 1] with cosine and sine trading places (angle 2 pi (n/4 - j)/n).
template <class Butterfly, bool Mirrored>
SUBRA_FFT_ALWAYS_INLINE void ApplyRange(double* a, double* b, double* c, double* d,
                                        const Twiddle* tw, int first, int last, int q)
{
    int j = first;
#if defined(__AVX__)
    for (; j + 1 < last; j += 2)
    {
        Cx2 wc, ws;
        if constexpr (Mirrored)
            MirroredTwiddlePair(&tw[q - j - 2], wc, ws);
        else
            TwiddlePair(&tw[j - 1], wc, ws);
        Butterfly::Apply(a + 2 * j, b + 2 * j, c + 2 * j, d + 2 * j, wc, ws);
    }
#endif
    for (; j < last; ++j)
    {
        const Twiddle& w = Mirrored ? tw[q - j - 1] : tw[j - 1];
        if constexpr (Mirrored)
            Butterfly::Apply(a + 2 * j, b + 2 * j, c + 2 * j, d + 2 * j, w.s, w.c);
        else
            Butterfly::Apply(a + 2 * j, b + 2 * j, c + 2 * j, d + 2 * j, w.c, w.s);
    }
}

// Runs the butterfly of one split-radix step over the n/4 groups of an n-point block, with the
// twiddles of that size.
template <int N, class Butterfly>
SUBRA_FFT_ALWAYS_INLINE void Pass(double* x, const FftTables& tables)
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
        ApplyRange<Butterfly, false>(a, b, c, d, tw, 1, Q, Q);
    }
    else
    {
        constexpr int E = N / 8;
        const Twiddle* tw = tables.twiddles[__builtin_ctz(N)].data();
        ApplyRange<Butterfly, false>(a, b, c, d, tw, 1, E, Q);
        Butterfly::ApplyEighth(a + 2 * E, b + 2 * E, c + 2 * E, d + 2 * E);
        ApplyRange<Butterfly, true>(a, b, c, d, tw, E + 1, Q, Q);
    }
}

// Transforms up to this size are expanded inline into their caller: below it the cost of the
// calls would outweigh the arithmetic.
constexpr int kInlineTransform = 32;

template <int N, bool Inverse>
void Transform(double* x, const FftTables& tables);

// Forward: one split-radix step, then the half and the two quarters. Inverse: the transposed
// order, sub-transforms first and the recombining step last.
template <int N, bool Inverse>
SUBRA_FFT_ALWAYS_INLINE void Step(double* x, const FftTables& tables);

template <int N, bool Inverse>
SUBRA_FFT_ALWAYS_INLINE void Sub(double* x, const FftTables& tables)
{
    if constexpr (N <= kInlineTransform)
        Step<N, Inverse>(x, tables);
    else
        Transform<N, Inverse>(x, tables);
}

template <int N, bool Inverse>
SUBRA_FFT_ALWAYS_INLINE void Step(double* x, const FftTables& tables)
{
    if constexpr (N == 2)
    {
        const Cx a = Load(x, Cx{}), b = Load(x + 2, Cx{});
        Store(x, a + b);
        Store(x + 2, a - b);
    }
    else if constexpr (N > 2)
    {
        if constexpr (!Inverse)
            Pass<N, ForwardButterfly>(x, tables);
        Sub<N / 2, Inverse>(x, tables);
        Sub<N / 4, Inverse>(x + N, tables);
        Sub<N / 4, Inverse>(x + N + N / 2, tables);
        if constexpr (Inverse)
            Pass<N, InverseButterfly>(x, tables);
    }
}

template <int N, bool Inverse>
void Transform(double* x, const FftTables& tables)
{
    Step<N, Inverse>(x, tables);
}

// Below this size a forward sub-transform is worked out whole, even when only some of its bins
// are wanted: there is little left to leave out.
constexpr int kSmallestPruned = 32;

// floor(a / 4) for any sign.
constexpr int FloorQuarter(int a)
{
    return a >= 0 ? a / 4 : -((-a + 3) / 4);
}

// The forward transform as far as its bins lo ... hi (lo > hi: none): a sub-transform none of
// whose bins are wanted is left out, and every bin worked out takes the very operations of the
// whole transform. The half holds the even bins, the third quarter the bins 4k - 1 and the last
// quarter the bins 4k + 1. Bins near the top are not followed through the wrap of 4k - 1 at
// k = 0: such a range is worked out whole.
template <int N>
void TransformBins(double* x, const FftTables& tables, int lo, int hi)
{
    if (lo > hi)
        return;
    if constexpr (N < kSmallestPruned)
    {
        Sub<N, false>(x, tables);
    }
    else
    {
        if (lo < 0 || hi >= N / 2 - 1)
        {
            Transform<N, false>(x, tables);
            return;
        }
        Pass<N, ForwardButterfly>(x, tables);
        TransformBins<N / 2>(x, tables, (lo + 1) / 2, hi / 2);
        TransformBins<N / 4>(x + N, tables, FloorQuarter(lo + 1 + 3), FloorQuarter(hi + 1));
        TransformBins<N / 4>(x + N + N / 2, tables, std::max(0, FloorQuarter(lo - 1 + 3)),
                             FloorQuarter(hi - 1));
    }
}

template <int N>
void RunSize(double* x, bool inverse, const FftTables& tables)
{
    if (inverse)
        Transform<N, true>(x, tables);
    else
        Transform<N, false>(x, tables);
}

// The n-point transform; any other n leaves the data alone.
inline void RunTransform(double* data, int n, bool inverse, const FftTables& t)
{
    // clang-format off
    switch (n)
    {
    case 2: RunSize<2>(data, inverse, t); break;
    case 4: RunSize<4>(data, inverse, t); break;
    case 8: RunSize<8>(data, inverse, t); break;
    case 16: RunSize<16>(data, inverse, t); break;
    case 32: RunSize<32>(data, inverse, t); break;
    case 64: RunSize<64>(data, inverse, t); break;
    case 128: RunSize<128>(data, inverse, t); break;
    case 256: RunSize<256>(data, inverse, t); break;
    case 512: RunSize<512>(data, inverse, t); break;
    case 1024: RunSize<1024>(data, inverse, t); break;
    case 2048: RunSize<2048>(data, inverse, t); break;
    case 4096: RunSize<4096>(data, inverse, t); break;
    case 8192: RunSize<8192>(data, inverse, t); break;
    case 16384: RunSize<16384>(data, inverse, t); break;
    case 32768: RunSize<32768>(data, inverse, t); break;
    default: break;
    }
    // clang-format on
}

// The forward n-point transform as far as bins 0 ... bins - 1; any other n leaves the data alone.
inline void RunTransformLowBins(double* data, int n, int bins, const FftTables& t)
{
    const int hi = bins - 1;
    // clang-format off
    switch (n)
    {
    case 2: case 4: case 8: case 16: RunTransform(data, n, false, t); break;
    case 32: TransformBins<32>(data, t, 0, hi); break;
    case 64: TransformBins<64>(data, t, 0, hi); break;
    case 128: TransformBins<128>(data, t, 0, hi); break;
    case 256: TransformBins<256>(data, t, 0, hi); break;
    case 512: TransformBins<512>(data, t, 0, hi); break;
    case 1024: TransformBins<1024>(data, t, 0, hi); break;
    case 2048: TransformBins<2048>(data, t, 0, hi); break;
    case 4096: TransformBins<4096>(data, t, 0, hi); break;
    case 8192: TransformBins<8192>(data, t, 0, hi); break;
    case 16384: TransformBins<16384>(data, t, 0, hi); break;
    case 32768: TransformBins<32768>(data, t, 0, hi); break;
    default: break;
    }
    // clang-format on
}

} // namespace
