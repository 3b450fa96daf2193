// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"
#include "StftGeometry.h"
#include "WindowType.h"

class ProcessObj;

/// The STFT engine's state for one channel: input and output FIFOs, windows, work buffers and
/// latency count. It runs the stages of each hop and calls the hooks of the `ProcessObj` it
/// wraps (which it does not own; null runs the stages without hooks).
///
/// Used only by the engine: the stages and `GetOutputSamples` on the audio thread, no
/// allocation once configured; `Configure`, `ResetState` and the setters under the plugin mutex.
class ProcessObjChannel
{
public:
    ProcessObjChannel(ProcessObj* processObj, const StftGeometry& geometry);
    virtual ~ProcessObjChannel() = default;

    ProcessObjChannel(const ProcessObjChannel&) = delete;
    ProcessObjChannel& operator=(const ProcessObjChannel&) = delete;

    /// Stores the geometry as given (the engine has already merged it), sets the latency to
    /// bufferSize and resets. Sizes below 1 are used as 1 where they divide or multiply, so a
    /// bad geometry never loops or over-reads.
    virtual void Configure(const StftGeometry& geometry);
    /// Rebuilds the windows, empties the FIFOs and the accumulator, configures the
    /// `ProcessObj` with this channel's geometry and restarts the latency count. Buffers only
    /// ever grow: with the geometry unchanged nothing is allocated.
    virtual void ResetState();

    /// Blocks of up to `frames` samples are coming (0: not known). The FIFOs get the room such
    /// blocks need and give back what larger blocks took, keeping what they hold. Main thread,
    /// never while audio runs.
    void SetMaxBlockSize(int frames);

    void SetAnalysisWindowType(int type);
    void SetSynthesisWindowType(int type);
    void SetKeepEnergy(bool keep) { keepEnergy = keep; }
    void SetNoTransform(bool skip) { noTransform = skip; }
    void SetSkipInverse(bool skip) { skipInverse = skip; }
    void SetSideChainPartner(ProcessObjChannel* partner) { sideChainPartner = partner; }
    /// Told by the engine before each hop: how many of the spectrum's first bins anyone reads
    /// (negative: all of them). Only with the inverse skipped may the others be left unset.
    void SetSpectrumBinsRead(int bins) { spectrumBinsRead = bins; }
    ProcessObj* GetProcessObj() const { return processObj; }
    ProcessObjChannel* GetSideChainPartner() const { return sideChainPartner; }

    /// Appends samples to the input FIFO.
    void AddInput(const FwTypedBuf<double>& block);

    // The stages of one hop, in order. A channel found short of samples by StageFrame skips
    // the others until the next hop.
    void StageFrame();
    void StageAnalysisWindow();
    void StageTransform();
    void StageSpectrum();
    void StageResynth();
    void StageSynthesisWindow();
    void StageOverlapAdd();
    void StageAdvance();

    /// Delivers n finished samples into out (null: only asks), after the latency's silence.
    /// False when out only received silence or the FIFO was short.
    bool GetOutputSamples(FwTypedBuf<double>* out, int n);

    /// The latency in samples; the same for every block size.
    int LatencyFor(int blockSize) const;

    bool IsShortOfSamples() const { return notEnoughSamples; }
    int GetHopSize() const { return hopSize; }
    FwTypedBuf<double>* GetInputFifo() { return &inputFifo; }
    FwTypedBuf<double>* GetFrame() { return &frameBuf; }
    FwTypedBuf<double>* GetSpectrum() { return &spectrumBuf; }
    FwTypedBuf<double>* GetResult() { return &resultBuf; }

private:
    void BuildWindows();
    int Oversampling() const { return geometry.oversampling > 0 ? geometry.oversampling : 1; }
    int FrameSize() const { return geometry.bufferSize > 0 ? geometry.bufferSize : 0; }
    FwTypedBuf<double>* PartnerFrame() const;
    FwTypedBuf<double>* PartnerSpectrum() const;
    FwTypedBuf<double>* PartnerResult() const;

    ProcessObj* processObj; // not owned
    StftGeometry geometry;
    int analysisWindowType = kWindowRectangular;
    int synthesisWindowType = kWindowRectangular;
    FwTypedBuf<double> analysisWindow;
    FwTypedBuf<double> synthesisWindow;
    bool keepEnergy = false;
    bool noTransform = false;
    bool skipInverse = false;
    int hopSize;
    FwTypedBuf<double> inputFifo;
    FwTypedBuf<double> resultBuf;
    FwTypedBuf<double> overlapAddBuf;
    FwTypedBuf<double> outputFifo;
    FwTypedBuf<double> frameBuf;
    FwTypedBuf<double> spectrumBuf;
    double frameLevel = 0.0;
    bool windowsDirty = true;
    int latency;
    int latencyLeft;
    bool notEnoughSamples = false;
    int accStart = 0; // where the oldest value of the overlap-add ring sits
    int spectrumBinsRead = -1;
    int maxBlock = 0; // longest block announced, 0 when not known
    /// Samples the input and output FIFOs can come to hold with blocks of up to maxBlock.
    int InputRoom() const;
    int OutputRoom() const;
    ProcessObjChannel* sideChainPartner = nullptr; // not owned

    // Work buffers kept across hops so that the hop loop does not allocate.
    FwTypedBuf<double> fftWork; // interleaved complex, transform size
    FwTypedBuf<double> hopBuf;  // the finished hop handed to OnOutputHop
};
