// SPDX-License-Identifier: MIT
#pragma once

#include "FrameSource.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

/// The built-in demonstration signal: 20 seconds of a stereo bass line at 44.1 kHz,
/// 120 beats per minute. Notes between 41 and 98 Hz carry their own harmonics, a kick
/// drum falls on every beat, and a hi-hat, a pad and an arpeggio fill the register
/// above 150 Hz, so that the effect's additions below 600 Hz are easy to hear and
/// measure. The signal is the same on every run (the noise has a fixed seed).
///
/// It is worked out beat by beat on two threads of its own, each taking part of the beats,
/// from construction on; reading waits only for the frames it reads.
class DemoSignal : public FrameSource
{
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kSeconds = 20;
    /// One beat at 120 beats per minute.
    static constexpr size_t kBeatFrames = kSampleRate / 2;

    /// Starts working it out, each thread taking half the beats.
    DemoSignal();
    /// Starts working it out on two threads split at `splitFrame`, which must lie on a beat (0
    /// and the length leave one thread all the work). The samples are the same wherever it is
    /// split.
    explicit DemoSignal(size_t splitFrame);
    /// Stops the threads (after the beat each is on) and waits for them.
    ~DemoSignal() override;

    DemoSignal(const DemoSignal&) = delete;
    DemoSignal& operator=(const DemoSignal&) = delete;

    int GetChannels() const override { return kChannels; }
    int GetSampleRate() const override { return kSampleRate; }
    int64_t GetFrameCount() const override { return static_cast<int64_t>(mFrames); }
    int Read(float* interleaved, int frames) override;

    /// The whole signal, interleaved, once it is all worked out. Rethrows what stopped a thread
    /// (for Read too).
    const std::vector<float>& GetSamples() const;

private:
    void WorkOut(int part);
    void WaitFor(size_t frames) const;

    const size_t mFrames;
    const size_t mSplit;
    std::vector<float> mSamples;
    size_t mPosition = 0;

    std::thread mWorkers[2];
    std::atomic<bool> mStop{false};
    mutable std::mutex mMutex;
    mutable std::condition_variable mProgress;
    size_t mDone[2] = {0, 0}; ///< frames of each part worked out, from its start
    std::exception_ptr mFailure;
};
