// SPDX-License-Identifier: MIT
#include "MeterThread.h"

#include <utility>

namespace
{

// Frames in a batch: large enough that handing batches over costs nothing measurable, small
// enough to stay in the cache.
constexpr size_t kBatchFrames = 8192;

} // namespace

MeterThread::MeterThread(BandMeter& input, BandMeter& output, int channels)
    : mInputMeter(input), mOutputMeter(output), mChannels(static_cast<size_t>(channels)),
      mBatchSamples(kBatchFrames * mChannels)
{
    // Both halves of both batches get a full batch of capacity up front, so swapping them in
    // HandOver exchanges buffers that are already large. An append that overshoots the batch size
    // can still grow one.
    for (Batch* b : {&mFilling, &mMeasuring})
    {
        b->input.reserve(mBatchSamples);
        b->output.reserve(mBatchSamples);
    }
    mThread = std::thread([this] { Work(); });
}

MeterThread::~MeterThread()
{
    {
        // mStop is set under the mutex, so Work cannot check its predicate, miss the change and
        // then sleep. Work returns only once mBusy is false, so a batch already handed over is
        // still measured before join returns.
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mChanged.notify_all();
    mThread.join();
}

void MeterThread::AddInput(const float* interleaved, int frames)
{
    Add(mFilling.input, interleaved, frames);
}

void MeterThread::AddOutput(const float* interleaved, int frames)
{
    Add(mFilling.output, interleaved, frames);
}

void MeterThread::Add(std::vector<float>& batch, const float* interleaved, int frames)
{
    // A whole block is appended before the size check, so a batch may end up larger than
    // mBatchSamples. For example, with 2 channels and 512-frame blocks, a side holds 16384 floats
    // after 16 blocks. Then both sides go over together, the other side possibly partial.
    batch.insert(batch.end(), interleaved, interleaved + static_cast<size_t>(frames) * mChannels);
    if (batch.size() >= mBatchSamples)
        HandOver();
}

void MeterThread::Finish()
{
    HandOver();
    std::unique_lock<std::mutex> lock(mMutex);
    WaitUntilIdle(lock);
}

void MeterThread::HandOver()
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Waiting here until the thread has finished the previous batch keeps mMeasuring untouched
        // while Work reads it without the lock. This is where the render blocks when measuring
        // falls behind.
        WaitUntilIdle(lock);
        std::swap(mFilling, mMeasuring);
        mBusy = true;
    }
    mChanged.notify_all();
    mFilling.input.clear();
    mFilling.output.clear();
}

void MeterThread::WaitUntilIdle(std::unique_lock<std::mutex>& lock)
{
    mChanged.wait(lock, [this] { return !mBusy; });
}

void MeterThread::Work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
        mChanged.wait(lock, [this] { return mBusy || mStop; });
        if (!mBusy)
            return;
        // The lock is released while measuring, so the calling thread can keep filling mFilling in
        // the meantime.
        lock.unlock();
        mInputMeter.Add(mMeasuring.input.data(),
                        static_cast<int>(mMeasuring.input.size() / mChannels));
        mOutputMeter.Add(mMeasuring.output.data(),
                         static_cast<int>(mMeasuring.output.size() / mChannels));
        lock.lock();
        mBusy = false;
        mChanged.notify_all();
    }
}
