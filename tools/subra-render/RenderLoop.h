// SPDX-License-Identifier: MIT
#pragma once

#include "BandMeter.h"

#include <cstdint>
#include <functional>

class BlockProcessor;
class FrameSink;
class FrameSource;

/// How the render loop drives the effect.
struct RenderSettings
{
    int blockSize = 512;
    /// Drop the first `latency` output frames and feed that many frames of silence after
    /// the input, so that the output lines up with the input and has its length.
    bool compensate = false;
};

/// What a render measured.
struct RenderResult
{
    RenderResult(int channels, double sampleRate)
        : inputMeter(channels, sampleRate), outputMeter(channels, sampleRate)
    {}
    int64_t inputFrames = 0;
    int64_t outputFrames = 0;
    /// Input samples that were infinite or not a number; they were rendered as silence.
    int64_t nonFiniteInput = 0;
    BandMeter inputMeter;
    BandMeter outputMeter;
};

/// Streams the whole source through the processor into the sink in blocks of
/// `settings.blockSize` frames. Without compensation the output has the input's length
/// and carries the effect's delay, as a host's recording of the plugin would. Input samples
/// that are not finite are rendered and measured as silence, and counted. `progress`
/// (may be empty) is called after every block with the input frames consumed so far;
/// it may throw to abandon the render.
RenderResult RunRender(FrameSource& source, BlockProcessor& processor, FrameSink& sink,
                       const RenderSettings& settings,
                       const std::function<void(int64_t)>& progress = {});
