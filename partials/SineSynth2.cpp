// SPDX-License-Identifier: MIT
#include "SineSynth2.h"

#include "Conversions.h"
#include "NumericConstants.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double kTableStep = 0.0015339807878856412; // 2 pi / 4096
// Below this magnitude a table position converts to a 64-bit integer directly; beyond it the
// position is first reduced by whole periods, which is exact in floating point.
constexpr double kDirectPositionLimit = 4.0e18;
// Table positions per radian as one factor. Scaling by the table size, a power of two, is exact,
// so phase * kPositionsPerRadian truncates to the same index as phase * kInvTwoPi * kTableSize.
constexpr double kPositionsPerRadian = kInvTwoPi * SineSynth2::kTableSize;
// Phases below this magnitude are well within the direct conversion's reach (half of it, a margin
// far beyond the rounding of a hop's phase steps).
constexpr double kDirectPhaseLimit = 0.5 * kDirectPositionLimit / kPositionsPerRadian;

const std::array<double, SineSynth2::kTableSize>& Table()
{
    // Built once for the whole process; the initialisation of a local static is thread-safe,
    // so instances constructed while others render never see a table being rewritten.
    static const std::array<double, SineSynth2::kTableSize> table = [] {
        std::array<double, SineSynth2::kTableSize> t{};
        for (int i = 0; i < SineSynth2::kTableSize; ++i)
            t[i] = std::sin(i * kTableStep);
        return t;
    }();
    return table;
}

/// The truncated position reduced into 0 ... kTableSize - 1. The size is a power of two, so
/// masking the two's-complement integer gives the non-negative remainder without a division.
int MaskedIndex(double pos)
{
    return static_cast<int>(static_cast<std::int64_t>(pos) & (SineSynth2::kTableSize - 1));
}

/// TableIndex for a phase below kDirectPhaseLimit.
int DirectIndex(double phase)
{
    return MaskedIndex(phase * kPositionsPerRadian);
}

/// Whether every phase of an oscillator's hop stays below kDirectPhaseLimit: from phi it moves
/// by at most w max(|f0|, |f1|) per sample. False when anything is not finite.
bool StaysDirect(double phi, double w, double f0, double f1, int n)
{
    return std::fabs(phi) + n * std::fabs(w) * (std::fabs(f0) + std::fabs(f1)) < kDirectPhaseLimit;
}

/// Adds a hop of an oscillator gliding from (a0, f0) by (da, df) per sample, with the exact
/// index for phases that have run far; returns the end phase.
double AddFarGlide(double* dst, int n, const double* table, double phi, double w, double a0,
                   double da, double f0, double df)
{
    for (int s = 0; s < n; ++s)
    {
        dst[s] += (a0 + s * da) * table[SineSynth2::TableIndex(phi)];
        phi += w * (f0 + s * df);
    }
    return phi;
}

/// An oscillator's glide across a hop: start phase, start level and frequency, and their steps
/// per sample.
struct Glide
{
    double phi, a0, da, f0, df;
};

/// Adds the hops of K oscillators whose phases all stay in direct reach. Each output sample still
/// receives the oscillators in list order, one addition after another, so the sums are those of
/// one oscillator at a time; the K phase recurrences are independent and overlap in the
/// processor instead of waiting on each other. Leaves each end phase in g[k].phi.
template <int K>
void AddDirectGlides(double* dst, int n, const double* table, double w, Glide* g)
{
    double phi[K], a0[K], da[K], f0[K], df[K];
    for (int k = 0; k < K; ++k)
    {
        phi[k] = g[k].phi;
        a0[k] = g[k].a0;
        da[k] = g[k].da;
        f0[k] = g[k].f0;
        df[k] = g[k].df;
    }
    for (int s = 0; s < n; ++s)
    {
        double sum = dst[s];
        for (int k = 0; k < K; ++k)
        {
            sum += (a0[k] + s * da[k]) * table[DirectIndex(phi[k])];
            phi[k] += w * (f0[k] + s * df[k]);
        }
        dst[s] = sum;
    }
    for (int k = 0; k < K; ++k)
        g[k].phi = phi[k];
}

/// A vanished oscillator's fade to silence across a hop: its phase, amplitude and frequency.
struct Fade
{
    double phi, a, f;
};

/// Position t (0 to 1) of sample s in a hop of n samples. A one-sample hop carries the full
/// amplitude rather than dividing by zero.
double FadePosition(int s, int n)
{
    return n >= 2 ? static_cast<double>(s) / (n - 1) : 0.0;
}

/// Adds a hop of an oscillator at amplitude a and frequency f fading out to silence, with the
/// exact index for phases that have run far.
void AddFarFadeOut(double* dst, int n, const double* table, const Fade& fade, double w)
{
    double phi = fade.phi;
    for (int s = 0; s < n; ++s)
    {
        dst[s] += (1.0 - FadePosition(s, n)) * fade.a * table[SineSynth2::TableIndex(phi)];
        phi += w * fade.f;
    }
}

/// Adds the fades of K oscillators whose phases all stay in direct reach, each sample receiving
/// them in list order as with one oscillator at a time (see AddDirectGlides).
template <int K>
void AddDirectFadeOuts(double* dst, int n, const double* table, double w, const Fade* g)
{
    double phi[K], a[K], f[K];
    for (int k = 0; k < K; ++k)
    {
        phi[k] = g[k].phi;
        a[k] = g[k].a;
        f[k] = g[k].f;
    }
    for (int s = 0; s < n; ++s)
    {
        const double t = FadePosition(s, n);
        double sum = dst[s];
        for (int k = 0; k < K; ++k)
        {
            sum += (1.0 - t) * a[k] * table[DirectIndex(phi[k])];
            phi[k] += w * f[k];
        }
        dst[s] = sum;
    }
}
} // namespace

SineSynth2::SineSynth2(int bufferSize, int overlap, double sampleRate)
    : mBufferSize(bufferSize), mSampleRate(sampleRate), mOverlap(overlap)
{
    Table();
    // The engine asks for at most ten harmonics or one sub-octave; room for a few more keeps
    // the oscillator lists from growing while audio runs.
    mCurrent.reserve(kExpectedOscillators);
    mPrevious.reserve(kExpectedOscillators);
}

void SineSynth2::Reset(int bufferSize, int overlap, double sampleRate)
{
    mCurrent.clear();
    mPrevious.clear();
    mBufferSize = bufferSize;
    mOverlap = overlap;
    mSampleRate = sampleRate;
}

const double* SineSynth2::SineTable()
{
    return Table().data();
}

int SineSynth2::TableIndex(double phase)
{
    double pos = phase * kInvTwoPi * kTableSize;
    if (!(std::fabs(pos) < kDirectPositionLimit))
    {
        pos = std::fmod(pos, static_cast<double>(kTableSize));
        if (std::isnan(pos))
            return 0; // an infinite or undefined phase has no place in the period
    }
    return MaskedIndex(pos);
}

void SineSynth2::SetPartials(const std::vector<PartialTracker4::Partial>& partials)
{
    mPrevious.swap(mCurrent);
    mCurrent.clear();
    for (const PartialTracker4::Partial& p : partials)
    {
        Partial osc;
        osc.id = p.id;
        osc.freq = p.freq;
        osc.ampDb = p.ampDb;
        osc.phase = p.phase;
        mCurrent.push_back(osc);
    }
}

void SineSynth2::ComputeSamples(FwTypedBuf<double>& out)
{
    ComputeHop(out);
    const int hop = out.GetSize();
    if (out.Resize(mBufferSize > 0 ? mBufferSize : 0) && out.GetSize() > hop)
        std::memset(out.Get() + hop, 0, sizeof(double) * static_cast<size_t>(out.GetSize() - hop));
}

int SineSynth2::HopLength() const
{
    const int size = mBufferSize > 0 ? mBufferSize : 0;
    return mOverlap > 0 ? size / mOverlap : size;
}

const SineSynth2::Partial* SineSynth2::FindPrevious(std::int64_t id) const
{
    for (const Partial& old : mPrevious)
        if (old.id == id)
            return &old;
    return nullptr;
}

void SineSynth2::ComputeHop(FwTypedBuf<double>& out)
{
    const int n = HopLength();
    if (!out.Resize(n) || n <= 0)
    {
        out.Resize(0);
        return;
    }
    out.Zero();

    const double* table = SineSynth2::SineTable();
    double* dst = out.Get();
    const double w = kTwoPi / mSampleRate;

    // Oscillators in direct reach are rendered up to kLanes at a time, in list order; one that
    // has run far renders alone after the group before it.
    constexpr int kLanes = 4;
    Glide lanes[kLanes];
    Partial* laneOwners[kLanes];
    int laneCount = 0;
    auto renderLanes = [&] {
        switch (laneCount)
        {
        case 1:
            AddDirectGlides<1>(dst, n, table, w, lanes);
            break;
        case 2:
            AddDirectGlides<2>(dst, n, table, w, lanes);
            break;
        case 3:
            AddDirectGlides<3>(dst, n, table, w, lanes);
            break;
        case 4:
            AddDirectGlides<4>(dst, n, table, w, lanes);
            break;
        default:
            break;
        }
        for (int k = 0; k < laneCount; ++k)
            laneOwners[k]->phase = lanes[k].phi;
        laneCount = 0;
    };

    for (Partial& osc : mCurrent)
    {
        const double a1 = DbToAmp(osc.ampDb);
        const double f1 = osc.freq;
        const Partial* pred = FindPrevious(osc.id);
        const double a0 = pred ? DbToAmp(pred->ampDb) : 0.0;
        const double f0 = pred ? pred->freq : f1;
        const double phi = pred ? pred->phase : osc.phase;
        const double da = n >= 2 ? (a1 - a0) / (n - 1) : 0.0;
        const double df = n >= 2 ? (f1 - f0) / (n - 1) : 0.0;

        if (StaysDirect(phi, w, f0, f1, n))
        {
            lanes[laneCount] = Glide{phi, a0, da, f0, df};
            laneOwners[laneCount] = &osc;
            if (++laneCount == kLanes)
                renderLanes();
        }
        else
        {
            renderLanes();
            osc.phase = AddFarGlide(dst, n, table, phi, w, a0, da, f0, df);
        }
    }
    renderLanes();

    // Vanished oscillators fade out after them, grouped in the same way.
    Fade fades[kLanes];
    int fadeCount = 0;
    auto renderFades = [&] {
        if (fadeCount == 1)
            AddDirectFadeOuts<1>(dst, n, table, w, fades);
        else if (fadeCount == 2)
            AddDirectFadeOuts<2>(dst, n, table, w, fades);
        else if (fadeCount == 3)
            AddDirectFadeOuts<3>(dst, n, table, w, fades);
        else if (fadeCount == 4)
            AddDirectFadeOuts<4>(dst, n, table, w, fades);
        fadeCount = 0;
    };
    for (const Partial& old : mPrevious)
    {
        bool continues = false;
        for (const Partial& osc : mCurrent)
        {
            if (osc.id == old.id)
            {
                continues = true;
                break;
            }
        }
        if (continues)
            continue;

        const Fade fade{old.phase, DbToAmp(old.ampDb), old.freq};
        if (StaysDirect(fade.phi, w, fade.f, fade.f, n))
        {
            fades[fadeCount] = fade;
            if (++fadeCount == kLanes)
                renderFades();
        }
        else
        {
            renderFades();
            AddFarFadeOut(dst, n, table, fade, w);
        }
    }
    renderFades();
}
