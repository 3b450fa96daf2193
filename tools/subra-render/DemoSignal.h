// SPDX-License-Identifier: MIT
#pragma once

#include "FrameSource.h"

#include <cstddef>
#include <vector>

/// The built-in demonstration signal: 20 seconds of a stereo bass line at 44.1 kHz,
/// 120 beats per minute. Notes between 41 and 98 Hz carry their own harmonics, a kick
/// drum falls on every beat, and a hi-hat, a pad and an arpeggio fill the register
/// above 150 Hz, so that the effect's additions below 600 Hz are easy to hear and
/// measure. The signal is the same on every run (the noise has a fixed seed).
class DemoSignal : public FrameSource
{
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kSeconds = 20;
    /// One beat at 120 beats per minute.
    static constexpr size_t kBeatFrames = kSampleRate / 2;

    /// Worked out on two threads, the calling one and one more, each taking half the beats.
    DemoSignal();
    /// Worked out on two threads split at `splitFrame`, which must lie on a beat (0 and the
    /// length leave one thread all the work). The samples are the same wherever it is split.
    explicit DemoSignal(size_t splitFrame);

    int GetChannels() const override { return kChannels; }
    int GetSampleRate() const override { return kSampleRate; }
    int64_t GetFrameCount() const override { return static_cast<int64_t>(mFrames); }
    int Read(float* interleaved, int frames) override;

    /// The whole signal, interleaved.
    const std::vector<float>& GetSamples() const { return mSamples; }

private:
    std::vector<float> mSamples;
    size_t mFrames = 0;
    size_t mPosition = 0;
};
