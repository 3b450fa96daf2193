// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"
#include "IIRFilterLow12dB.h"
#include "PartialTracker4.h"
#include "ProcessObj.h"
#include "SineSynth2.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The per-channel bass engine that the STFT engine drives. From each frame's spectrum it
/// tracks the partials of the low band; to the frame about to be overlap-added it adds a
/// phantom series of ten harmonics above the lowest partial and the frame's own band below
/// 500 Hz (both scaled by PhantomMix), and a sine an integer number of octaves below the lowest
/// partial (scaled by SubMix). Mix changes glide over one frame.
///
/// Threading: the hooks and the engine's resets (`Configure`, `ResetState`) run inside the engine,
/// on the audio thread or, for a new geometry, the main thread; the setters run in the plugin's
/// parameter handler. All under the plugin mutex, which the caller holds.
class SubraProcess2 : public ProcessObj
{
public:
    using Partial = PartialTracker4::Partial;

    /// Lowest partial above which no phantom or sub-octave signal is made.
    static constexpr double kMaxFundamentalHz = 500.0;
    /// Identifier of the first synthesized slot; harmonic k takes kFirstSlotId + k * kSlotStep.
    static constexpr std::int64_t kFirstSlotId = 20000;
    static constexpr std::int64_t kSlotStep = 10000;
    static constexpr int kNumHarmonics = 10;

    /// Main thread only (the plugin builds its processing graph there).
    explicit SubraProcess2(const StftGeometry& geometry);
    ~SubraProcess2() override;

    /// Called with the plugin mutex held (the plugin's parameter handler holds it); each only
    /// stores its value and takes no lock itself.
    void SetThresholdDb(double db) { tracker->SetThresholdDb(db); }
    void SetPhantomFreq(double hz) { phantomFreq = hz; }
    void SetPhantomMix(double fraction) { phantomMix = fraction; }
    void SetSubOrder(int order) { subOrder = order; }
    void SetSubMix(double fraction) { subMix = fraction; }
    void SetAdaptivePhantom(bool on) { adaptivePhantom = on; }

    double GetPhantomFreq() const { return phantomFreq; }
    double GetPhantomMix() const { return phantomMix; }
    int GetSubOrder() const { return subOrder; }
    double GetSubMix() const { return subMix; }
    bool IsAdaptivePhantom() const { return adaptivePhantom; }

    /// Resets the tracker, both synthesizers and both filters for the geometry the engine gave
    /// (`Configure`); the mixes carry on, and the next frame starts at them without a glide.
    /// Runs whenever the engine resets, on the audio thread too (a transport start, a MonoOut
    /// change): with the geometry unchanged it allocates nothing, as the tracker's and the
    /// synthesizers' lists keep their storage.
    void ResetState() override;

    /// Feeds the frame's magnitude spectrum to the tracker; the spectrum is not changed.
    /// Audio thread.
    void OnSpectrum(FwTypedBuf<double>* spectrum, FwTypedBuf<double>* scSpectrum) override;
    /// Of the bins below half the transform size, those whose magnitudes the tracker reads.
    int SpectrumBinsRead(int bins) const override;
    /// Adds the phantom harmonics, the low band and the sub-octave sine to the frame.
    /// Audio thread.
    void OnResultPreOverlapAdd(FwTypedBuf<double>* result, FwTypedBuf<double>* scResult) override;
    /// Notes the frame as waiting for its overlap-add. Audio thread.
    void OnResultPreWindow(FwTypedBuf<double>* result, FwTypedBuf<double>* scResult) override;

    /// Pairs the engines of the two channels of one STFT engine. Whichever of them reaches the
    /// overlap-add of a hop first while the other's frame waits for its own renders both hops,
    /// running the four low-pass filters side by side; the output is the same as unpaired.
    /// Main thread only (with the processing graph).
    static void PairChannels(SubraProcess2& a, SubraProcess2& b);

    /// The ten phantom harmonics derived from the lowest of the tracked partials (sorted by
    /// frequency), or none.
    void MakePhantomPartials(const std::vector<Partial>& tracked, std::vector<Partial>& out) const;
    /// The sub-octave partial derived from the lowest of the tracked partials, or none.
    void MakeSubPartials(const std::vector<Partial>& tracked, std::vector<Partial>& out) const;

    const PartialTracker4& GetTracker() const { return *tracker; }

private:
    /// The hop's phantom and sub-octave signals, before their filters.
    void SynthesizeHop();
    /// The gain ramps, then the low band, phantom and sub-octave signals added to the frame.
    void MixHop(FwTypedBuf<double>& result);

    std::unique_ptr<PartialTracker4> tracker;
    std::unique_ptr<SineSynth2> phantomSynth;
    std::unique_ptr<SineSynth2> subSynth;
    double phantomFreq = 20.0;
    double phantomMix = 0.5;
    int subOrder = 1;
    double subMix = 0.0;
    double prevPhantomMix = 0.5;
    double prevSubMix = 0.0;
    /// Set at construction and reset: the first frame after them has no earlier mix to glide
    /// from, and starts at the current values set by then.
    bool startMixes = true;
    SubraProcess2* partner = nullptr;            ///< the other channel's engine, not owned
    FwTypedBuf<double>* pendingResult = nullptr; ///< this hop's windowed frame, until rendered
    bool renderedByPartner = false;              ///< the partner has already rendered this hop
    std::unique_ptr<IIRFilterLow12dB> dryLowPass;
    std::unique_ptr<IIRFilterLow12dB> subLowPass;
    bool adaptivePhantom = false;

    /// Handed to the tracker as the frame's phases: none are measured.
    const FwTypedBuf<double> noPhases;

    // Per-frame working lists and buffers, kept to reuse their storage.
    /// Capacity reserved for the per-frame lists, so they do not grow while audio runs.
    static constexpr size_t kExpectedTracked = 160;

    std::vector<Partial> tracked;
    std::vector<Partial> synthList;
    FwTypedBuf<double> phantomBuf;
    FwTypedBuf<double> subBuf;
    FwTypedBuf<double> lowBuf;
};
