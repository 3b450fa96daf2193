// SPDX-License-Identifier: MIT
#include "RenderLoop.h"

#include "BlockProcessor.h"
#include "FrameSink.h"
#include "FrameSource.h"
#include "MeterThread.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Fills as much of the block as the source gives; short reads before the end are
// tolerated so that every block but the last is full.
int ReadBlock(FrameSource& source, float* interleaved, int frames, int channels)
{
    // Loops because a source may return fewer frames than asked before its end. A result of zero
    // or less ends the block, so a return below `frames` means the source is exhausted.
    int got = 0;
    while (got < frames)
    {
        const int n = source.Read(interleaved + static_cast<size_t>(got) * channels, frames - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

// Infinities and NaNs would poison the effect's filters and every measurement after them.
int64_t SilenceNonFinite(float* samples, size_t count)
{
    // Runs before metering, so the input meter measures the replaced samples as silence.
    int64_t replaced = 0;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
        {
            samples[i] = 0.0f;
            ++replaced;
        }
    return replaced;
}

} // namespace

RenderResult RunRender(FrameSource& source, BlockProcessor& processor, FrameSink& sink,
                       const RenderSettings& settings, const std::function<void(int64_t)>& progress)
{
    const int channels = source.GetChannels();
    const int block = settings.blockSize;
    // Every buffer is sized once for a full block. Later blocks, including the short last block
    // and the flush blocks, use only their first n frames.
    const size_t blockSamples = static_cast<size_t>(block) * channels;
    RenderResult result(channels, source.GetSampleRate());

    std::vector<float> inInterleaved(blockSamples), outInterleaved(blockSamples);
    std::vector<std::vector<float>> inPlanar(channels, std::vector<float>(block));
    std::vector<std::vector<float>> outPlanar(channels, std::vector<float>(block));
    std::vector<const float*> inPtrs(channels);
    std::vector<float*> outPtrs(channels);
    for (int ch = 0; ch < channels; ++ch)
    {
        inPtrs[ch] = inPlanar[ch].data();
        outPtrs[ch] = outPlanar[ch].data();
    }

    // A negative latency from the processor counts as zero. With a latency L, L output frames are
    // dropped at the start and L silent frames are fed after the input.
    const int64_t latency = settings.compensate ? std::max(0, processor.GetLatency()) : 0;
    int64_t toSkip = latency;
    int64_t flushLeft = latency;
    bool inputDone = false;
    MeterThread meters(result.inputMeter, result.outputMeter, channels);

    for (;;)
    {
        int n = 0;
        // A short block marks the end of the input, so the source is not read again on later
        // passes.
        if (!inputDone)
        {
            n = ReadBlock(source, inInterleaved.data(), block, channels);
            if (n < block)
                inputDone = true;
            if (n > 0)
            {
                result.nonFiniteInput +=
                    SilenceNonFinite(inInterleaved.data(), static_cast<size_t>(n) * channels);
                meters.AddInput(inInterleaved.data(), n);
                result.inputFrames += n;
            }
        }
        // Once input is done, n stays 0 and blocks of silence are fed until flushLeft reaches
        // zero. Example: latency 700 with block 512 gives flush blocks of 512 and 188 frames.
        if (n == 0)
        {
            if (flushLeft == 0)
                break;
            n = static_cast<int>(std::min<int64_t>(block, flushLeft));
            flushLeft -= n;
            std::fill(inInterleaved.begin(),
                      inInterleaved.begin() + static_cast<size_t>(n) * channels, 0.0f);
        }

        // The processor takes one buffer per channel, so each block is split out of interleaved
        // order before Process and interleaved again after it.
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < channels; ++ch)
                inPlanar[ch][i] = inInterleaved[static_cast<size_t>(i) * channels + ch];
        processor.Process(inPtrs.data(), outPtrs.data(), n);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < channels; ++ch)
                outInterleaved[static_cast<size_t>(i) * channels + ch] = outPlanar[ch][i];

        // Skipping can span blocks. With latency 700 and block 512, the whole first output block
        // and 188 frames of the second are dropped.
        const int skip = static_cast<int>(std::min<int64_t>(toSkip, n));
        toSkip -= skip;
        if (n > skip)
        {
            const float* first = outInterleaved.data() + static_cast<size_t>(skip) * channels;
            sink.Write(first, n - skip);
            meters.AddOutput(first, n - skip);
            result.outputFrames += n - skip;
        }
        // Progress reports input frames only, so it stays at the input length during the flush
        // blocks.
        if (progress)
            progress(result.inputFrames);
    }
    // meters was built on result's two meters, so it is finished before result is returned.
    meters.Finish();
    return result;
}
