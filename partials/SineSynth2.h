// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"
#include "PartialTracker4.h"

#include <cstdint>
#include <vector>

/// A bank of table-lookup oscillators rendering a list of partials hop by hop. Oscillators are
/// matched between hops by identifier: a continuing partial keeps its phase and glides linearly
/// in frequency and amplitude across the hop, a new one fades in from silence and a vanished
/// one fades out over the hop.
///
/// Threading: audio thread, no allocation once the lists have reached their working size.
class SineSynth2
{
public:
    /// One oscillator: what the owner asked for at the end of the hop, and the phase reached.
    class Partial
    {
    public:
        Partial() = default;
        Partial(const Partial&) = default;
        Partial& operator=(const Partial&) = default;
        virtual ~Partial() = default;

        std::int64_t id = -1;  ///< matches oscillators between hops
        double freq = 0.0;     ///< Hz at the end of the hop
        double ampDb = -120.0; ///< level at the end of the hop
        double phase = 0.0;    ///< radians: starting phase on input, end phase after rendering
    };

    /// Entries of the shared sine table, one period.
    static constexpr int kTableSize = 4096;

    /// Main thread only (the owner builds it with the processing graph).
    SineSynth2(int bufferSize, int overlap, double sampleRate);

    /// Forgets every oscillator; the next hop fades everything in from silence.
    void Reset(int bufferSize, int overlap, double sampleRate);

    /// The current list becomes the previous one; the new current list takes id, frequency,
    /// level and phase of each given partial, in order. Audio thread.
    void SetPartials(const std::vector<PartialTracker4::Partial>& partials);

    /// out = bufferSize samples: one hop (bufferSize / overlap) of synthesis, then zeros.
    /// Audio thread, no allocation once out has its size.
    void ComputeSamples(FwTypedBuf<double>& out);

    /// out = the hop alone (bufferSize / overlap samples), for owners that have no use for the
    /// zeros after it. Audio thread, no allocation once out has its size.
    void ComputeHop(FwTypedBuf<double>& out);

    /// The oscillators as last rendered (their phases are the end phases of the hop).
    const std::vector<Partial>& GetCurrentPartials() const { return mCurrent; }

    /// The shared sine table: kTableSize values of sin over one period.
    static const double* SineTable();

    /// Table index of a phase in radians: the truncated table position reduced into
    /// 0 ... kTableSize - 1. Exact for any finite phase, however far it has run.
    static int TableIndex(double phase);

private:
    int HopLength() const;
    const Partial* FindPrevious(std::int64_t id) const;

    int mBufferSize;
    double mSampleRate;
    int mOverlap;
    static constexpr size_t kExpectedOscillators = 16;

    std::vector<Partial> mCurrent;
    std::vector<Partial> mPrevious;
};
