// SPDX-License-Identifier: MIT
#include "RenderLoop.h"
#include "BlockProcessor.h"
#include "FrameSink.h"
#include "FrameSource.h"
#include "RenderError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// An interleaved buffer served in reads of a fixed, awkward size, so that the loop
// has to assemble its blocks from several reads.
class VectorSource : public FrameSource
{
public:
    // readLimit caps the frames any single Read hands back; the default 1 << 30 is larger than any
    // request here, so only the cases that pass a small limit (100, 77) force the loop to gather a
    // block from several short reads.
    VectorSource(std::vector<float> samples, int channels, int readLimit = 1 << 30)
        : mSamples(std::move(samples)), mChannels(channels), mReadLimit(readLimit)
    {}
    int GetChannels() const override { return mChannels; }
    int GetSampleRate() const override { return 44100; }
    int64_t GetFrameCount() const override { return static_cast<int64_t>(Frames()); }
    int Read(float* out, int frames) override
    {
        // n is the smallest of the frames asked for, the per-read cap and the frames still unread.
        // For example, 10000 frames with a cap of 100 and a request of 512 gives 100, and once
        // mPos reaches the end every call returns 0.
        const size_t n = std::min(
            {static_cast<size_t>(frames), static_cast<size_t>(mReadLimit), Frames() - mPos});
        // mPos counts frames, so the offset into the interleaved vector is mPos times the channel
        // count, and n frames are n * channels samples.
        std::copy_n(mSamples.begin() + static_cast<std::ptrdiff_t>(mPos * mChannels), n * mChannels,
                    out);
        mPos += n;
        return static_cast<int>(n);
    }

private:
    // Integer division, so trailing samples that do not make up a whole frame are never read.
    size_t Frames() const { return mSamples.size() / static_cast<size_t>(mChannels); }
    std::vector<float> mSamples;
    int mChannels;
    int mReadLimit;
    size_t mPos = 0;
};

class VectorSink : public FrameSink
{
public:
    explicit VectorSink(int channels) : mChannels(channels) {}
    void Write(const float* in, int frames) override
    {
        // Appends every written frame in the order written, so the sink holds exactly what the
        // loop passed on, including any silence it wrote.
        samples.insert(samples.end(), in, in + static_cast<size_t>(frames) * mChannels);
    }
    std::vector<float> samples;

private:
    int mChannels;
};

// A pure delay of `latency` samples with a different gain per channel: the simplest
// effect whose output is known exactly, so any slip of the loop's bookkeeping shows.
class DelayProcessor : public BlockProcessor
{
public:
    // Each channel gets its own line of `latency` zeros, which makes the first `latency` outputs
    // of every channel exactly 0.
    DelayProcessor(int channels, int latency, int maxBlock)
        : mLines(channels, std::vector<float>(static_cast<size_t>(latency), 0.0f)),
          mLatency(latency), mMaxBlock(maxBlock)
    {}
    int GetLatency() const override { return mLatency; }
    void Process(const float* const* in, float* const* out, int frames) override
    {
        // These checks run inside the effect, so the loop must never hand over an empty block or
        // one larger than the block size it was given.
        EXPECT_GE(frames, 1);
        EXPECT_LE(frames, mMaxBlock);
        // Records every block size so the test can count partial blocks and the total number of
        // frames the effect saw.
        blocks.push_back(frames);
        for (size_t ch = 0; ch < mLines.size(); ++ch)
        {
            // Channel 0 passes at unit gain and every other channel at -0.5, so swapped or
            // misinterleaved channels change the output.
            const float gain = ch == 0 ? 1.0f : -0.5f;
            std::vector<float>& line = mLines[ch];
            for (int i = 0; i < frames; ++i)
            {
                float y = in[ch][i];
                // With latency 0 the lines are empty, so the sample passes straight through; the
                // guard also keeps the modulo below from dividing by zero.
                if (mLatency > 0)
                {
                    // Circular buffer: the oldest sample is read before the new one overwrites its
                    // slot, then the index wraps. With latency 7, a sample stored in slot k comes
                    // back out exactly 7 samples later.
                    y = line[mPos[ch]];
                    line[mPos[ch]] = in[ch][i];
                    mPos[ch] = (mPos[ch] + 1) % static_cast<size_t>(mLatency);
                }
                out[ch][i] = gain * y;
            }
        }
    }
    std::vector<int> blocks;

private:
    std::vector<std::vector<float>> mLines;
    // One read position per channel, sized for two, which is the most channels any case here uses.
    size_t mPos[2] = {0, 0};
    int mLatency;
    int mMaxBlock;
};

// Values run 0.001, 0.002, … 1.000 and then wrap to 0.001 (i = 999 gives 1.0, i = 1000 gives
// 0.001). None is zero, so delayed-in silence can never pass for input.
std::vector<float> Numbered(int frames, int channels)
{
    std::vector<float> v(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(i % 1000 + 1) / 1000.0f;
    return v;
}

struct LoopCase
{
    int channels;
    int frames;
    int block;
    int latency;
    int readLimit;
};

class RenderLoopAlignment : public testing::TestWithParam<LoopCase>
{
};

TEST_P(RenderLoopAlignment, KeepsTheInputLengthWithAndWithoutCompensation)
{
    const LoopCase& c = GetParam();
    const std::vector<float> input = Numbered(c.frames, c.channels);
    // Each mode gets a fresh source, processor and sink, because all three keep a position or
    // history.
    for (const bool compensate : {false, true})
    {
        VectorSource source(input, c.channels, c.readLimit);
        DelayProcessor proc(c.channels, c.latency, c.block);
        VectorSink sink(c.channels);
        const RenderResult r = RunRender(source, proc, sink, {c.block, compensate});

        EXPECT_EQ(r.inputFrames, c.frames);
        ASSERT_EQ(r.outputFrames, c.frames);
        ASSERT_EQ(sink.samples.size(), input.size());
        // Every block is full but the last one of the input and the last one of the flush,
        // and the effect has seen the input plus, when compensating, its latency of silence.
        int partial = 0, processed = 0;
        for (const int n : proc.blocks)
        {
            // A block counts as partial whenever its size differs from the configured block size.
            partial += n != c.block;
            processed += n;
        }
        EXPECT_LE(partial, compensate ? 2 : 1);
        // With compensation the effect also gets `latency` frames of flush, e.g. 10000 + 2048 =
        // 12048 frames for the first case.
        EXPECT_EQ(processed, c.frames + (compensate ? c.latency : 0));

        // Without compensation the output is the input delayed by the latency; with it the output
        // lines up. For example, with latency 2048 uncompensated, output frame 3000 holds input
        // frame 952 times the gain, and frames 0 to 2047 are zero.
        const int shift = compensate ? 0 : c.latency;
        for (int i = 0; i < c.frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                const float gain = ch == 0 ? 1.0f : -0.5f;
                const int src = i - shift;
                const float expected =
                    src < 0 ? 0.0f : gain * input[static_cast<size_t>(src) * c.channels + ch];
                ASSERT_EQ(sink.samples[static_cast<size_t>(i) * c.channels + ch], expected)
                    << "frame " << i << " channel " << ch << (compensate ? " compensated" : "");
            }
    }
}

// The cases cover short reads (caps of 100 and 77), a block the size of the whole input, blocks of
// one frame, a latency longer than the input, zero latency and an empty input.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderLoopAlignment,
    testing::Values(LoopCase{2, 10000, 512, 2048, 1 << 30}, LoopCase{1, 10000, 512, 2048, 100},
                    LoopCase{2, 4096, 4096, 2048, 1 << 30}, LoopCase{2, 333, 1, 7, 1 << 30},
                    LoopCase{1, 1000, 64, 2048, 1 << 30}, // latency > input
                    LoopCase{2, 5000, 300, 0, 77}, LoopCase{2, 0, 512, 2048, 1 << 30}));

TEST(RenderLoop, MetersSeeTheInputAndTheWrittenOutput)
{
    // Constant 0.25 on both channels with a single -0.75 on the right channel of frame 500.
    std::vector<float> input(2 * 1000, 0.25f);
    input[2 * 500 + 1] = -0.75f;
    VectorSource source(input, 2);
    DelayProcessor proc(2, 100, 64);
    VectorSink sink(2);
    const RenderResult r = RunRender(source, proc, sink, {64, true});
    EXPECT_FLOAT_EQ(static_cast<float>(r.inputMeter.GetPeak()), 0.75f);
    // The output meter sees that same sample after the right channel's gain, |-0.75 × -0.5| =
    // 0.375. Compensation keeps frame 500 inside the 1000 written frames.
    EXPECT_FLOAT_EQ(static_cast<float>(r.outputMeter.GetPeak()), 0.375f); // right gain -0.5
    EXPECT_EQ(r.inputMeter.GetFrames(), 1000);
    // The output meter counts written frames only (1000), not the 100 flush frames the effect also
    // processed.
    EXPECT_EQ(r.outputMeter.GetFrames(), 1000);
}

TEST(RenderLoop, ProgressCountsInputFramesAndCanAbandonTheRender)
{
    VectorSource source(Numbered(1000, 1), 1);
    DelayProcessor proc(1, 10, 100);
    VectorSink sink(1);
    std::vector<int64_t> seen;
    // A throw from the progress callback leaves RunRender as the same RenderError, which ends the
    // render.
    EXPECT_THROW(RunRender(source, proc, sink, {100, false},
                           [&](int64_t done) {
                               seen.push_back(done);
                               if (done >= 500)
                                   throw RenderError::Processing("interrupted");
                           }),
                 RenderError);
    // Progress reports the cumulative input frames after each 100-frame block. At 500 the callback
    // throws, and the sink already holds those 500 mono samples, so each block is written before
    // its progress is reported.
    EXPECT_EQ(seen, (std::vector<int64_t>{100, 200, 300, 400, 500}));
    EXPECT_EQ(sink.samples.size(), 500u);
}

TEST(RenderLoop, ProcessorFailureStopsTheRender)
{
    // Leaves the output untouched and throws on its third call.
    struct Failing : BlockProcessor
    {
        int GetLatency() const override { return 0; }
        void Process(const float* const*, float* const*, int) override
        {
            if (++calls == 3)
                throw RenderError::Processing("render failed");
        }
        int calls = 0;
    } proc;
    VectorSource source(Numbered(1000, 1), 1);
    VectorSink sink(1);
    EXPECT_THROW(RunRender(source, proc, sink, {100, false}), RenderError);
    EXPECT_EQ(proc.calls, 3);
    // The two blocks that succeeded (200 samples) reach the sink; the failed third block is never
    // written.
    EXPECT_EQ(sink.samples.size(), 200u);
}

} // namespace
