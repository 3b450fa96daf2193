// SPDX-License-Identifier: MIT
#pragma once

#include "ChannelList.h"
#include "MultichannelProcessObj.h"
#include "ProcessObjChannel.h"

#include <memory>
#include <vector>

class ProcessObj;

/// The short-time Fourier transform engine. It buffers each channel's samples and, for every
/// hop of bufferSize / overlap samples, frames, windows, transforms, resynthesizes and
/// overlap-adds each channel, calling the hooks of that channel's `ProcessObj` at every stage.
/// Its output is the input delayed by exactly bufferSize samples, whatever the block size.
///
/// Channels come in two groups: the main channels, then the side-chain channels; each main
/// channel may read the buffers of one side-chain partner. The engine owns its channels but
/// not the processing objects.
///
/// `ProcessBlock` and `AddSamples`: audio thread, no allocation once the first blocks of a
/// given size have passed. Construction and the setters: under the plugin mutex (they
/// allocate). `Configure` and `ResetState`: under the plugin mutex; see `Configure` for when
/// they may run on the audio thread.
class FftProcessObj16
{
public:
    /// Channel i wraps processObjs[i] (none when the list is shorter). Side-chain partners:
    /// main channel i reads side-chain channel i, or the first one when there are fewer.
    FftProcessObj16(const std::vector<ProcessObj*>& processObjs, int numChannels, int numScInputs,
                    const StftGeometry& geometry);
    virtual ~FftProcessObj16();

    FftProcessObj16(const FftProcessObj16&) = delete;
    FftProcessObj16& operator=(const FftProcessObj16&) = delete;

    /// Takes over the positive fields of `geometry` (`StftGeometry::MergedWith`), then resets.
    /// The one reset of the whole signal path: each channel passes the geometry on to its
    /// processing object, whose own state is reset there, so the plugin asks only this.
    ///
    /// Threads: under the plugin mutex, on the main thread for a new sample rate or buffer
    /// size, and on the audio thread, inside a block, for a transport start or a change of
    /// channel layout (ZT Subra's MonoOut). With the geometry unchanged, as in those audio
    /// thread resets, every buffer is reused and nothing is allocated; a larger geometry grows
    /// the buffers once.
    virtual void Configure(const StftGeometry& geometry);
    /// Reconfigures every channel (emptying its FIFOs and restarting its latency), and through
    /// it every processing object, and every multichannel processor with the stored geometry.
    /// Threads and allocation as for `Configure`.
    virtual void ResetState();

    const StftGeometry& GetGeometry() const { return geometry; }

    // Per-channel settings; channel -1, or any index that is not a channel, means all channels.
    // Window types are `WindowType` values; a change takes effect at the next hop.
    virtual void SetAnalysisWindow(int channel, int type);
    virtual void SetSynthesisWindow(int channel, int type);
    virtual void SetKeepEnergy(int channel, bool flag);
    virtual void SetNoTransform(int channel, bool flag);
    virtual void SetSkipInverse(int channel, bool flag);

    /// Processes one block: in holds one buffer per main channel (all of the same length; an
    /// empty list stands for silence of out's shape), scIn one per side-chain channel or null.
    /// out receives one buffer per main channel of the block's length (null: input only). True
    /// when output was delivered; false, with every out buffer silent, during the latency or
    /// when a channel fell short.
    virtual bool ProcessBlock(const ChannelList& in, const ChannelList* scIn, ChannelList* out);

    virtual void MultiAfterFrame(const ChannelBufPtrs& inFifos, const ChannelBufPtrs* scInFifos);
    virtual void MultiAfterWindow(const ChannelBufPtrs& inFifos, const ChannelBufPtrs* scInFifos);
    virtual void MultiAfterTransform(const ChannelBufPtrs& spectra,
                                     const ChannelBufPtrs* scSpectra);
    virtual void MultiAfterSpectrum(const ChannelBufPtrs& spectra, const ChannelBufPtrs* scSpectra);
    virtual void MultiAfterWindowedResult(const ChannelBufPtrs& results,
                                          const ChannelBufPtrs* scResults);
    virtual void MultiAfterResynth(const ChannelBufPtrs& results, const ChannelBufPtrs* scResults);

    /// Input side of `ProcessBlock`: calls `OnInputBlock` of each main channel's processor
    /// and the multichannel processors, then appends the blocks to the input FIFOs.
    virtual void AddSamples(ChannelList& in, ChannelList* scIn);
    /// Appends buffer j to the input FIFO of channel firstChannel + j.
    virtual void AddSamplesAt(int firstChannel, const ChannelList& buffers);

    /// Blocks of up to `frames` samples are coming (0: not known): every channel's FIFOs get
    /// the room they need for them, and no more. Main thread, never while audio runs.
    void SetMaxBlockSize(int frames);

    /// The delay in samples between input and output, whatever the block size.
    int LatencyFor(int blockSize) const;

    /// Adds a processor that sees all channels at once; not owned. Under the plugin mutex.
    void AddMultichannelProcessor(MultichannelProcessObj* processor);

    int GetNumChannels() const { return static_cast<int>(channels.size()); }
    int GetNumMainChannels() const { return GetNumChannels() - numScInputs; }

private:
    template <class Setter>
    void ForChannels(int channel, Setter set);
    void RunHop();
    // Fills the main channels' list with the buffer that pick gives for each channel, and
    // the partners' list, which is returned as null when no channel has a partner.
    template <class Pick>
    const ChannelBufPtrs* GatherBuffers(Pick pick);

    std::vector<std::unique_ptr<ProcessObjChannel>> channels;
    int numScInputs = 0;
    StftGeometry geometry;
    std::vector<MultichannelProcessObj*> multiProcessors; // not owned

    // Kept across blocks so that the block path reuses their storage.
    ChannelList blockIn;
    ChannelList blockScIn;
    ChannelBufPtrs mainPtrs;
    ChannelBufPtrs partnerPtrs;
};
