// SPDX-License-Identifier: MIT
#pragma once

#include <AudioUnit/AudioUnit.h>

#include <functional>
#include <vector>

/// A minimal generator unit of the host's own, registered with the Component Manager, that
/// serves as an upstream unit for connections. It answers stream formats, element counts and
/// rendering, and offers no fast dispatch, so a unit connected to it pulls through
/// AudioUnitRender. Its output is what the generator function writes.
class AuSourceUnit
{
public:
    /// Fills nChannels buffers of frames samples for the block at sampleTime.
    using Generator = std::function<void(double sampleTime, float* const* channels,
                                         UInt32 nChannels, UInt32 frames)>;

    /// Registers the generator component (once per process) and opens an instance.
    AuSourceUnit(double sampleRate, UInt32 channels, Generator generator);
    ~AuSourceUnit();
    AuSourceUnit(const AuSourceUnit&) = delete;
    AuSourceUnit& operator=(const AuSourceUnit&) = delete;

    AudioUnit Unit() const { return mUnit; }
    /// How often the unit was rendered.
    long RenderCount() const { return mRenders; }
    /// Makes every later render fail with status (noErr restores rendering).
    void FailRendersWith(OSStatus status) { mFailure = status; }

private:
    static ComponentResult Entry(ComponentParameters* params, Handle storage);
    OSStatus Dispatch(ComponentParameters* params);

    AudioUnit mUnit = nullptr;
    double mSampleRate;
    UInt32 mChannels;
    Generator mGenerator;
    long mRenders = 0;
    OSStatus mFailure = noErr;
    std::vector<float> mMemory;
};
