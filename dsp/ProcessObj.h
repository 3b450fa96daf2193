// SPDX-License-Identifier: MIT
#pragma once

#include "FifoDecimator.h"
#include "FwTypedBuf.h"
#include "StftGeometry.h"

/// A per-channel processor driven by the STFT engine (`FftProcessObj16`). The engine calls each
/// hook at a fixed point of every hop with the buffer of that stage, and the matching buffer of
/// the channel's side-chain partner (null when there is none). A concrete processor overrides
/// only the hooks it needs; the base hooks do nothing except feed the two optional recorders.
///
/// The hooks run on the audio thread: audio thread, no allocation (in the base hooks, as long as
/// tracking is off). `Configure` and `ResetState` run under the plugin mutex when the engine
/// resets, which may be on the audio thread (see `FftProcessObj16::Configure`): with the
/// geometry unchanged they must not allocate.
class ProcessObj
{
public:
    /// Starts from the default geometry with the positive fields of `geometry` taken over.
    explicit ProcessObj(const StftGeometry& geometry);
    virtual ~ProcessObj() = default;

    ProcessObj(const ProcessObj&) = delete;
    ProcessObj& operator=(const ProcessObj&) = delete;

    /// Takes over the positive fields of `geometry` (`StftGeometry::MergedWith`), then calls
    /// `ResetState`. Called by the engine on every channel reset; not meant to be overridden:
    /// a processor resets its own state in `ResetState`, reading `GetGeometry()`.
    void Configure(const StftGeometry& geometry);

    /// Clears both recorders. Overrides reset their own state and call this.
    virtual void ResetState();

    /// Once per block, with this channel's new input block before it enters the input FIFO.
    virtual void OnInputBlock(FwTypedBuf<double>* in, FwTypedBuf<double>* scIn);
    /// Stage 1: the raw frame of bufferSize samples. The base feeds it to the input recorder.
    virtual void OnRawFrame(FwTypedBuf<double>* frame, FwTypedBuf<double>* scFrame);
    /// Stage 2: the frame after the analysis window.
    virtual void OnWindowedFrame(FwTypedBuf<double>* frame, FwTypedBuf<double>* scFrame);
    /// Stage 4: the complex spectrum in natural bin order (bufferSize x oversampling bins,
    /// both halves); may be modified.
    virtual void OnSpectrum(FwTypedBuf<double>* spectrum, FwTypedBuf<double>* scSpectrum);
    /// How many of the first bins OnSpectrum reads, of the `bins` the transform gives (in its
    /// own spectrum and a partner's). Where the inverse transform is skipped, the channels put
    /// only as many bins in order as anyone reads; the others keep whatever they held.
    virtual int SpectrumBinsRead(int bins) const { return bins; }
    /// Stage 5: the resynthesized frame, before level rescaling and the synthesis window.
    virtual void OnResynthFrame(FwTypedBuf<double>* result, FwTypedBuf<double>* scResult);
    /// Stage 6: the resynthesized frame after level rescaling, before the synthesis window. The
    /// base feeds it to the output recorder.
    virtual void OnResultPreWindow(FwTypedBuf<double>* result, FwTypedBuf<double>* scResult);
    /// Stage 7: the frame after the synthesis window, just before overlap-add; may be modified.
    virtual void OnResultPreOverlapAdd(FwTypedBuf<double>* result, FwTypedBuf<double>* scResult);
    /// Stage 8: the hop of finished samples leaving the overlap-add accumulator; may be modified.
    virtual void OnOutputHop(FwTypedBuf<double>* hop);

    /// Enables each recorder whose flag is set with that capacity and decimation (output
    /// values per input value). Main thread only, under the plugin mutex.
    virtual void SetTracking(int capacity, bool trackInput, bool trackOutput, double decimation);
    /// out = the recorded raw input frames' values (empty when never enabled).
    virtual void GetInputTrack(FwTypedBuf<double>* out);
    /// out = the recorded output values (empty when never enabled).
    virtual void GetOutputTrack(FwTypedBuf<double>* out);

    const StftGeometry& GetGeometry() const { return geometry; }

protected:
    FifoDecimator inputTrack{true};
    FifoDecimator outputTrack{true};
    bool trackInput = false;
    bool trackOutput = false;

private:
    StftGeometry geometry;
};
