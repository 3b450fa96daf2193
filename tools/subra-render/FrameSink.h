// SPDX-License-Identifier: MIT
#pragma once

/// Where rendered samples go: normally a `SoundFileWriter`.
class FrameSink
{
public:
    virtual ~FrameSink() = default;
    /// Writes `frames` interleaved frames; throws a processing `RenderError` on failure.
    virtual void Write(const float* interleaved, int frames) = 0;
};
