// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"
#include "StftGeometry.h"

#include <vector>

/// Pointers to one buffer per channel, for processors that see all channels at once.
using ChannelBufPtrs = std::vector<FwTypedBuf<double>*>;

/// A processor that the STFT engine calls once per stage with the buffers of every main channel
/// (and of each channel's side-chain partner, or null when no channel has one), rather than
/// channel by channel. The engine does not own it. Hooks run on the audio thread; `Reset` under
/// the plugin mutex.
class MultichannelProcessObj
{
public:
    virtual ~MultichannelProcessObj() = default;

    /// With the engine's geometry, whenever the engine resets (threads and allocation as for
    /// `FftProcessObj16::Configure`).
    virtual void Reset(const StftGeometry& /*geometry*/) {}
    /// The new input blocks, before they enter the input FIFOs.
    virtual void OnInputBlocks(const ChannelBufPtrs& /*in*/, const ChannelBufPtrs* /*scIn*/) {}
    /// After the frame stage and after the analysis window: the input FIFOs.
    virtual void AfterFrame(const ChannelBufPtrs& /*inFifos*/, const ChannelBufPtrs* /*scInFifos*/)
    {}
    virtual void AfterWindow(const ChannelBufPtrs& /*inFifos*/, const ChannelBufPtrs* /*scInFifos*/)
    {}
    /// After the transform and after the per-channel spectrum hooks: the spectra.
    virtual void AfterTransform(const ChannelBufPtrs& /*spectra*/,
                                const ChannelBufPtrs* /*scSpectra*/)
    {}
    virtual void AfterSpectrum(const ChannelBufPtrs& /*spectra*/,
                               const ChannelBufPtrs* /*scSpectra*/)
    {}
    /// After resynthesis and after the synthesis window: the result frames.
    virtual void AfterResynth(const ChannelBufPtrs& /*results*/,
                              const ChannelBufPtrs* /*scResults*/)
    {}
    virtual void AfterWindowedResult(const ChannelBufPtrs& /*results*/,
                                     const ChannelBufPtrs* /*scResults*/)
    {}
};
