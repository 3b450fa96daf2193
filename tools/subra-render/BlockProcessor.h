// SPDX-License-Identifier: MIT
#pragma once

/// The effect as the render loop sees it: blocks of per-channel float samples in,
/// the same number of channels and frames out. Implemented over the Audio Unit host
/// library for real renders, and by small reference processors in the tests.
class BlockProcessor
{
public:
    virtual ~BlockProcessor() = default;
    /// Processing delay in samples: input sample i appears at output sample i + latency.
    virtual int GetLatency() const = 0;
    /// Processes `frames` frames (at most the block size the processor was opened with).
    /// Throws a processing `RenderError` when the effect reports a failure.
    virtual void Process(const float* const* inputs, float* const* outputs, int frames) = 0;
};
