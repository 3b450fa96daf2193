// SPDX-License-Identifier: MIT
#pragma once

#include "BandMeter.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/// Feeds a render's input and output meters on a second thread, so that measuring takes the
/// render no time where a second core is free. Blocks are copied into a batch; the thread
/// measures one batch while the next one fills. The meters see the same samples in the same
/// order as if they were fed directly, so they give the same figures.
/// Threading: one thread calls every member; the meters are read only after `Finish`.
class MeterThread
{
public:
    MeterThread(BandMeter& input, BandMeter& output, int channels);
    /// Stops the thread; what was added since the last `Finish` may not be measured.
    ~MeterThread();
    MeterThread(const MeterThread&) = delete;
    MeterThread& operator=(const MeterThread&) = delete;

    void AddInput(const float* interleaved, int frames);
    void AddOutput(const float* interleaved, int frames);
    /// Returns once everything added so far is measured.
    void Finish();

private:
    struct Batch
    {
        std::vector<float> input, output;
    };

    /// Appends to one side of the filling batch; hands the batch over once that side is full.
    void Add(std::vector<float>& batch, const float* interleaved, int frames);
    void HandOver();
    void WaitUntilIdle(std::unique_lock<std::mutex>& lock);
    void Work();

    BandMeter& mInputMeter;
    BandMeter& mOutputMeter;
    size_t mChannels;
    size_t mBatchSamples;
    Batch mFilling;   // the calling thread's
    Batch mMeasuring; // the meter thread's while mBusy
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mBusy = false;
    bool mStop = false;
    std::thread mThread;
};
