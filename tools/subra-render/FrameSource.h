// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// Where the samples to render come from: a sound file or the built-in demo.
class FrameSource
{
public:
    virtual ~FrameSource() = default;
    virtual int GetChannels() const = 0;
    virtual int GetSampleRate() const = 0;
    /// Number of frames, or -1 when the container does not say.
    virtual int64_t GetFrameCount() const = 0;
    /// Reads up to `frames` interleaved frames; returns how many were read, 0 at the end.
    virtual int Read(float* interleaved, int frames) = 0;
};
