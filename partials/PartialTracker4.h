// SPDX-License-Identifier: MIT
#pragma once

#include "FreqKalman.h"
#include "FwTypedBuf.h"
#include "MelResampler.h"

#include <array>
#include <cstdint>
#include <vector>

/// Finds the sinusoidal partials of the low band in one channel's spectrum, frame after frame,
/// and links them into tracks that keep an identifier. Peaks are searched on a Mel-warped dB
/// spectrum below an upper frequency limit; a track becomes visible from its second frame and
/// outlives its last peak by three frames.
///
/// Threading: audio thread, no allocation once the lists have reached their working size.
class PartialTracker4
{
public:
    /// One spectral partial: a peak of the warped spectrum and, once tracked, its track.
    class Partial
    {
    public:
        enum State : std::int32_t
        {
            Alive = 0,
            Zombie = 1,
            Dead = 2
        };

        Partial() = default;
        Partial(const Partial&) = default;
        Partial& operator=(const Partial&) = default;
        virtual ~Partial() = default;

        std::int32_t peakIndex = 0;  ///< warped bin of the peak
        std::int32_t leftIndex = 0;  ///< warped bin of the left foot
        std::int32_t rightIndex = 0; ///< warped bin of the right foot
        double freq = 0.0;           ///< Hz, from the centroid of the peak
        double ampDb = -120.0;       ///< level at the centroid
        double phase = 0.0;          ///< radians
        std::int64_t id = -1;        ///< track identifier, -1 while in no track
        State state = Alive;
        bool wasAlive = false;      ///< matched to a partial of the previous frame
        std::int64_t zombieAge = 0; ///< frames counted while lost
        std::int64_t age = 0;       ///< frames in which the track was matched
        FreqKalman kalman;
        double smoothedFreq = 0.0; ///< latest output of kalman
    };

    /// Main thread only (the owner builds it with the processing graph).
    PartialTracker4(int bufferSize, double sampleRate, int overlap);

    /// Forgets every frame and track; the threshold, the frequency limit and the process-wide
    /// identifier sequence are kept. Audio thread (through the owner's reset).
    void Reset(int bufferSize, double sampleRate);

    /// Prominence demanded of a peak, as a level between -120 (everything) and 0. Called with
    /// the plugin mutex held (the owner's parameter handler holds it); takes no lock itself.
    void SetThresholdDb(double db) { mThresholdDb = db; }
    double GetThresholdDb() const { return mThresholdDb; }

    /// Upper limit of the peak search in Hz; 0 or less searches the whole spectrum.
    void SetMaxFrequency(double hz) { mMaxFrequency = hz; }

    /// Takes the linear magnitudes and the phases of one frame (M bins each; a peak whose bin
    /// has no phase given, e.g. with no phases at all, gets phase 0) and builds the warped dB
    /// spectrum. Audio thread, no allocation after the first frame.
    void SetSpectrum(const FwTypedBuf<double>& magnitudes, const FwTypedBuf<double>& phases);

    /// The first bins of a spectrum of `bins` bins whose magnitudes the peak search reads.
    int SpectrumBinsRead(int bins) const;

    /// The same as SetSpectrum with the magnitudes of a spectrum of `bins` bins of which the
    /// first `given` are in spectrum (interleaved re, im); bins not given read as silence, so
    /// an owner gives at least SpectrumBinsRead(bins) of them. The magnitudes are worked out
    /// only for the bins the peak search reads, the others when the whole warped spectrum is
    /// asked for. Audio thread, no allocation after the first frame.
    void SetComplexSpectrum(const FwTypedBuf<double>& spectrum, int bins, int given,
                            const FwTypedBuf<double>& phases);

    /// Takes an already warped dB spectrum and its phases, for owners that warp themselves.
    void SetWarpedSpectrum(const FwTypedBuf<double>& warpedDb, const FwTypedBuf<double>& phases);

    /// Detects, merges and filters the peaks of the current spectrum and pushes them, without
    /// identifiers, as the newest frame. Audio thread.
    void AnalyzeFrame();

    /// Pushes a list of detected partials as the newest frame, as AnalyzeFrame does with the
    /// peaks it found. Audio thread.
    void PushDetections(const std::vector<Partial>& detections);

    /// Links the newest frame to the previous one. Audio thread.
    void TrackFrame();

    /// Replaces out with the tracked partials that have been matched at least once.
    void GetTrackedPartials(std::vector<Partial>& out) const;

    /// The last detections after AnalyzeFrame, or the matched partials and zombies after
    /// TrackFrame.
    const std::vector<Partial>& GetCurrentPartials() const { return mCurrentPartials; }

    /// The whole warped spectrum of the current frame.
    const FwTypedBuf<double>& GetWarpedSpectrum() const;

    /// Bins of a spectrum of numBins warped bins that the peak search covers: the warped bin of
    /// the frequency limit, or numBins without a limit.
    int SearchLimitBin(int numBins) const;

    /// Frequency of a (fractional) warped bin.
    double WarpedBinToHz(double bin) const;

    /// Fractional warped bin of a frequency.
    double HzToWarpedBin(double hz) const;

private:
    double HzPerBin() const { return mSampleRate / mBufferSize; }
    void FindPeaks(std::vector<Partial>& peaks) const;
    void MergeShoulders(std::vector<Partial>& peaks);
    double LevelAtHz(double hz) const;
    Partial MakePeak(int left, int right, double centroid) const;

    int mBufferSize;
    double mSampleRate;
    [[maybe_unused]] int mOverlap; // part of the geometry the tracker keeps; no step reads it
    double mThresholdDb = -60.0;
    double mMaxFrequency = -1.0;

    // The newest frame first; at most two frames are needed to link tracks.
    /// Capacity reserved for each per-frame list: a 600 Hz search region holds at most about
    /// 150 peaks at rates up to 96 kHz.
    static constexpr size_t kExpectedPeaks = 160;

    std::array<std::vector<Partial>, 2> mHistory;
    int mHistoryCount = 0;
    std::vector<Partial> mCurrentPartials;

    /// Warps the current frame's spectrum up to bin count - 1, converting to dB only the
    /// magnitudes those bins are made of.
    void WarpUpTo(int count) const;

    /// Warped bins of a spectrum of numBins the peak search reads: what a frame warps at once,
    /// and what SpectrumBinsRead asks the magnitudes of.
    int SearchedWarpedBins(int numBins) const;

    /// Takes the phases and warps what the peak search reads, once mDb holds the frame.
    void StartFrame(const FwTypedBuf<double>& phases);

    MelResampler mMel; ///< prepared on every reset for the frame's geometry
    // The warped spectrum and the dB values are filled from the bottom as far as they have been
    // asked for (see WarpUpTo): counts of the bins done so far. After SetComplexSpectrum the
    // dB values' magnitudes are worked out from mComplex as they are reached.
    mutable FwTypedBuf<double> mWarped;
    mutable FwTypedBuf<double> mDb;
    mutable int mWarpedCount = 0;
    mutable int mDbCount = 0;
    FwTypedBuf<double> mComplex;
    bool mDbFromComplex = false;
    FwTypedBuf<double> mPhases;

    // Per-frame working lists, kept to reuse their storage.
    std::vector<Partial> mDetections;
    std::vector<Partial> mMerged;
    std::vector<Partial> mPrevByAmp;
    std::vector<Partial> mCurByAmp;
    std::vector<Partial> mNext;
};
