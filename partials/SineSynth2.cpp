// SPDX-License-Identifier: MIT
#include "SineSynth2.h"

#include "Conversions.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double kTableStep = 0.0015339807878856412;    // 2 pi / 4096
constexpr double kInvTwoPi = 0.15915494309189535;       // 1 / (2 pi)
constexpr double kTwoPi = 6.283185307179586;
// Below this magnitude a table position converts to a 64-bit integer directly; beyond it the
// position is first reduced by whole periods, which is exact in floating point.
constexpr double kDirectPositionLimit = 4.0e18;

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

const std::int64_t kTableSize64 = SineSynth2::kTableSize;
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
    std::int64_t index = static_cast<std::int64_t>(pos) % kTableSize64;
    if (index < 0)
        index += kTableSize64;
    return static_cast<int>(index);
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
    out.Resize(mBufferSize);
    out.Zero();
    const int n = mOverlap > 0 ? out.GetSize() / mOverlap : out.GetSize();
    if (n <= 0)
        return;

    const double* table = SineSynth2::SineTable();
    double* dst = out.Get();
    const double w = kTwoPi / mSampleRate;

    for (Partial& osc : mCurrent)
    {
        const double a1 = DbToAmp(osc.ampDb);
        const double f1 = osc.freq;
        const Partial* pred = nullptr;
        for (const Partial& old : mPrevious)
        {
            if (old.id == osc.id)
            {
                pred = &old;
                break;
            }
        }
        const double a0 = pred ? DbToAmp(pred->ampDb) : 0.0;
        const double f0 = pred ? pred->freq : f1;
        double phi = pred ? pred->phase : osc.phase;
        const double da = n >= 2 ? (a1 - a0) / (n - 1) : 0.0;
        const double df = n >= 2 ? (f1 - f0) / (n - 1) : 0.0;

        for (int s = 0; s < n; ++s)
        {
            dst[s] += (a0 + s * da) * table[TableIndex(phi)];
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
            dst[s] += (1.0 - t) * a * table[TableIndex(phi)];
            phi += w * f;
        }
    }
}
