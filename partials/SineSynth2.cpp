// SPDX-License-Identifier: MIT
#include "SineSynth2.h"

#include "Conversions.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double kTableStep = 0.0015339807878856412; // 2 pi / 4096
constexpr double kTwoPi = 6.283185307179586;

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

    for (Partial& osc : mCurrent)
    {
        const double a1 = DbToAmp(osc.ampDb);
        const double f1 = osc.freq;
        const Partial* pred = FindPrevious(osc.id);
        const double a0 = pred ? DbToAmp(pred->ampDb) : 0.0;
        const double f0 = pred ? pred->freq : f1;
        double phi = pred ? pred->phase : osc.phase;
        const double da = n >= 2 ? (a1 - a0) / (n - 1) : 0.0;
        const double df = n >= 2 ? (f1 - f0) / (n - 1) : 0.0;

        for (int s = 0; s < n; ++s)
        {
            dst[s] += (a0 + s * da) * table[FastTableIndex(phi)];
            phi += w * (f0 + s * df);
        }
        osc.phase = phi;
    }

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

        const double a = DbToAmp(old.ampDb);
        const double f = old.freq;
        double phi = old.phase;
        for (int s = 0; s < n; ++s)
        {
            // A one-sample hop carries the full amplitude rather than dividing by zero.
            const double t = n >= 2 ? static_cast<double>(s) / (n - 1) : 0.0;
            dst[s] += (1.0 - t) * a * table[FastTableIndex(phi)];
            phi += w * f;
        }
    }
}
