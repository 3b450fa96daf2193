// SPDX-License-Identifier: MIT
// Rendering: the block reaches the plugin and comes back, inputs are pulled once per time
// stamp, refusals process nothing, bypass passes the input through delayed by the latency, a
// missing input is silence.
#include "AuTestComponent.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{

/// Fills every channel with a ramp that says where each sample came from.
OSStatus Ramp(const AudioTimeStamp& ts, UInt32, float* const* ch, UInt32 n, UInt32 frames)
{
    // Sample i of a block at sample time t gets (t + i + 1) times 1e-4 on channel 0 and times
    // -1e-4 on every other channel, so each value shows where it came from. The +1 keeps the first
    // input sample nonzero, which lets delayed output be told apart from the silence of the
    // latency. For example, t = 256 and i = 0 on channel 1 gives -0.0257.
    for (UInt32 c = 0; c < n; ++c)
        for (UInt32 i = 0; i < frames; ++i)
            ch[c][i] = static_cast<float>(ts.mSampleTime + i + 1) * (c == 0 ? 1e-4f : -1e-4f);
    return noErr;
}

} // namespace

class AuRenderTest : public AuUnitTest
{
protected:
    // Sets the format and the slice maximum before Initialize, then installs Ramp.
    // RendersTheUnitCannotServeAreRefused wraps its own change of the maximum in
    // Uninitialize/Initialize in the same way.
    void Ready(UInt32 channels, UInt32 maxFrames)
    {
        unit->SetFormat(44100.0, channels, channels);
        unit->SetMaxFramesPerSlice(maxFrames);
        unit->Initialize();
        unit->SetInputProvider(Ramp);
    }
};

TEST_F(AuRenderTest, BlocksComeBackDelayedAndScaled)
{
    for (UInt32 channels : {1u, 2u})
    {
        SCOPED_TRACE(channels);
        // Each channel count gets a fresh unit, so no samples from the previous pass are left in
        // the delay line.
        unit = std::make_unique<AuInstance>(AuTestComponent());
        Ready(channels, 512);
        unit->SetParameter(AuTestPlugin::kGain, -6.0f);
        std::vector<std::vector<float>> out(channels, std::vector<float>(1000));
        // Ten blocks of 100 frames each write straight into their slice of out. Passing pos as the
        // sample time makes Ramp continue without a gap across block boundaries.
        for (UInt32 pos = 0; pos < 1000; pos += 100)
        {
            std::vector<float*> ptrs;
            for (auto& ch : out)
                ptrs.push_back(ch.data() + pos);
            ASSERT_EQ(unit->TryRender(ptrs.data(), channels, 100, pos), noErr);
        }
        // -6 dB as a linear factor, about 0.501.
        const double gain = std::pow(10.0, -6.0 / 20.0);
        for (UInt32 c = 0; c < channels; ++c)
        {
            // The first kLatency output samples come out before any input has passed through the
            // delay, so they must be exactly zero.
            for (int i = 0; i < AuTestPlugin::kLatency; ++i)
                ASSERT_EQ(out[c][static_cast<size_t>(i)], 0.0f);
            for (size_t i = AuTestPlugin::kLatency; i < 1000; ++i)
            {
                // Output sample i carries input sample i - kLatency, whose ramp value is (i -
                // kLatency + 1) times ±1e-4. With the 32-sample delay, output 40 carries input 8,
                // whose value is 9e-4.
                double in = (i - AuTestPlugin::kLatency + 1) * (c == 0 ? 1e-4 : -1e-4);
                ASSERT_NEAR(out[c][i], in * gain, 1e-6) << "channel " << c << " sample " << i;
            }
        }
    }
}

TEST_F(AuRenderTest, InputsArePulledOncePerTimeStamp)
{
    Ready(2, 256);
    std::vector<float> l(256), r(256);
    float* outs[2] = {l.data(), r.data()};
    // Two renders at the same sample time: the input provider runs only once, but the plugin
    // processes both blocks.
    ASSERT_EQ(unit->TryRender(outs, 2, 256, 0.0), noErr);
    ASSERT_EQ(unit->TryRender(outs, 2, 256, 0.0), noErr);
    EXPECT_EQ(unit->InputPullCount(), 1);
    EXPECT_EQ(Plugin().blocks, 2); // both renders process
    // A new sample time makes the unit pull its input again.
    ASSERT_EQ(unit->TryRender(outs, 2, 256, 256.0), noErr);
    EXPECT_EQ(unit->InputPullCount(), 2);
}

TEST_F(AuRenderTest, RendersTheUnitCannotServeAreRefused)
{
    Ready(2, 256);
    std::vector<float> l(512, 3.0f), r(512, 3.0f);
    float* outs[2] = {l.data(), r.data()};
    // 257 frames is one more than the 256 set as the maximum in Ready.
    EXPECT_EQ(unit->TryRender(outs, 2, 257, 0.0), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(unit->TryRender(outs, 2, 64, 0.0, 1), kAudioUnitErr_InvalidPropertyValue);
    // Refused renders reach neither the plugin nor the input provider. They also leave the
    // caller's buffers as they were, so l[0] keeps its fill of 3.0.
    EXPECT_EQ(Plugin().blocks, 0);
    EXPECT_EQ(unit->InputPullCount(), 0);
    EXPECT_EQ(l[0], 3.0f);

    // A buffer shorter than the block.
    AudioBufferList list{1, {{1, 16, l.data()}}};
    // Only the sample time is marked valid in this time stamp.
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    // The single buffer declares 16 bytes, room for 4 floats, but 64 frames are asked for.
    EXPECT_EQ(AudioUnitRender(U(), &flags, &ts, 0, 64, &list), kAudioUnitErr_InvalidPropertyValue);
    // A null time stamp is refused with the same error.
    EXPECT_EQ(AudioUnitRender(U(), &flags, nullptr, 0, 64, &list),
              kAudioUnitErr_InvalidPropertyValue);

    // After raising the maximum the same render goes through.
    unit->Uninitialize();
    // Raising the maximum to 4096 frames between Uninitialize and Initialize makes the 257-frame
    // render valid.
    unit->SetMaxFramesPerSlice(4096);
    unit->Initialize();
    EXPECT_EQ(unit->TryRender(outs, 2, 257, 0.0), noErr);
}

TEST_F(AuRenderTest, InputErrorsAreReturnedAndTheBlockIsNotProcessed)
{
    Ready(2, 256);
    unit->SetInputProvider([](const AudioTimeStamp&, UInt32, float* const*, UInt32, UInt32) {
        return static_cast<OSStatus>(-1234);
    });
    std::vector<float> l(256), r(256);
    float* outs[2] = {l.data(), r.data()};
    // The provider's own status comes back unchanged from the render.
    EXPECT_EQ(unit->TryRender(outs, 2, 256, 0.0), -1234);
    EXPECT_EQ(Plugin().blocks, 0);
    // The failed time stamp is pulled again on the next try.
    unit->SetInputProvider(Ramp);
    // The render repeats sample time 0. It succeeds and processes one block, so the earlier
    // failure was not cached as that time stamp's input.
    EXPECT_EQ(unit->TryRender(outs, 2, 256, 0.0), noErr);
    EXPECT_EQ(Plugin().blocks, 1);
}

TEST_F(AuRenderTest, NullOutputBuffersGetTheUnitsMemory)
{
    Ready(2, 256);
    // Null channel pointers ask the unit to supply its own memory. The render writes the unit's
    // buffer addresses back into outs.
    float* outs[2] = {nullptr, nullptr};
    ASSERT_EQ(unit->TryRender(outs, 2, 256, 0.0), noErr);
    ASSERT_NE(outs[0], nullptr);
    ASSERT_NE(outs[1], nullptr);
    // Each channel gets a separate buffer.
    EXPECT_NE(outs[0], outs[1]);
    // Sample 40 is input sample 8 after the 32-sample delay.
    EXPECT_NEAR(outs[0][40], 9e-4f, 1e-7);
    // Channel 1 carries the same value negated, as Ramp writes it.
    EXPECT_NEAR(outs[1][40], -9e-4f, 1e-7);
}

TEST_F(AuRenderTest, BypassDelaysTheInputByTheReportedLatency)
{
    Ready(2, 256);
    unit->SetBypass(true);
    // Turning bypass on deactivates the plugin.
    EXPECT_EQ(Plugin().activations.back(), false);
    // The unit reports the plugin's delay as its latency. Bypass applies that same delay so that a
    // host's compensation still lines up.
    const int latency = unit->LatencySamples();
    ASSERT_EQ(latency, AuTestPlugin::kLatency);
    std::vector<float> l(512), r(512);
    for (UInt32 pos = 0; pos < 512; pos += 256)
    {
        float* outs[2] = {l.data() + pos, r.data() + pos};
        ASSERT_EQ(unit->TryRender(outs, 2, 256, pos), noErr);
    }
    for (int i = 0; i < 512; ++i)
    {
        // Bypassed output is the input delayed by the latency with no scaling, so it is compared
        // exactly rather than within a tolerance.
        const float in = i < latency ? 0.0f : static_cast<float>(i - latency + 1) * 1e-4f;
        ASSERT_EQ(l[static_cast<size_t>(i)], in) << i;
        ASSERT_EQ(r[static_cast<size_t>(i)], -in) << i;
    }
    // No block reaches the plugin while bypass is on.
    EXPECT_EQ(Plugin().blocks, 0);
    unit->SetBypass(false);
    // Turning bypass off activates the plugin again.
    EXPECT_EQ(Plugin().activations.back(), true);
}

TEST_F(AuRenderTest, TogglingBypassKeepsAnImpulseAtTheSameSample)
{
    // The impulse arrives while bypass is on, off, or changed just before it: with a host
    // compensating the reported latency, none of these may move it.
    struct Row
    {
        const char* what;
        int toggleBlock; // bypass turns on before this block (-1: never)
        int backBlock;   // and off again before this one (-1: stays on)
    };
    const Row rows[] = {{"never bypassed", -1, -1},
                        {"bypassed throughout", 0, -1},
                        {"bypass on just before the impulse", 3, -1},
                        {"bypass off just before the impulse", 0, 3}};
    const int block = 64;
    // The impulse falls at sample 197, offset 5 in block 3, the block before which rows 3 and 4
    // toggle bypass.
    const int impulseAt = 3 * block + 5;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        unit = std::make_unique<AuInstance>(AuTestComponent());
        Ready(1, 256);
        unit->SetInputProvider(
            [&](const AudioTimeStamp& ts, UInt32, float* const* ch, UInt32 n, UInt32 frames) {
                for (UInt32 c = 0; c < n; ++c)
                    for (UInt32 i = 0; i < frames; ++i)
                        ch[c][i] = ts.mSampleTime + i == impulseAt ? 1.0f : 0.0f;
                return static_cast<OSStatus>(noErr);
            });
        std::vector<float> out(8 * block);
        for (int b = 0; b < 8; ++b)
        {
            if (b == row.toggleBlock)
                unit->SetBypass(true);
            if (b == row.backBlock)
                unit->SetBypass(false);
            float* outs[1] = {out.data() + b * block};
            ASSERT_EQ(unit->TryRender(outs, 1, block, b * block), noErr);
        }
        // Finds the sample of largest magnitude, so a negated peak would still be found.
        const auto peak = std::max_element(
            out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        // Whichever path carried the impulse, it must land latency samples late, for example at
        // 197 + 32 = 229.
        EXPECT_EQ(peak - out.begin(), impulseAt + unit->LatencySamples());
        // The peak must be the whole impulse, neither scaled nor split across samples.
        EXPECT_FLOAT_EQ(*peak, 1.0f);
    }
}

TEST_F(AuRenderTest, MissingInputIsSilence)
{
    struct Row
    {
        const char* what;
        bool bypass;
    };
    const Row rows[] = {{"processing", false}, {"bypassed", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        unit = std::make_unique<AuInstance>(AuTestComponent());
        Ready(2, 256);
        // Bypass is chosen before the first render, so each row fills the delay through only one
        // path.
        unit->SetBypass(row.bypass);
        std::vector<float> l(256), r(256);
        float* outs[2] = {l.data(), r.data()};
        // This first block loads the delay with ramp values.
        ASSERT_EQ(unit->TryRender(outs, 2, 256, 0.0), noErr);
        unit->DisconnectInput();
        // The delay's tail plays out in the first block; every later block is silent.
        for (int b = 1; b < 5; ++b)
        {
            ASSERT_EQ(unit->TryRender(outs, 2, 256, 256.0 * b), noErr);
            // Block 1 is skipped because it still carries the delay's tail of block 0's ramp. From
            // block 2 on, the output must be all zero.
            if (b == 1)
                continue;
            for (size_t i = 0; i < 256; ++i)
            {
                ASSERT_EQ(l[i], 0.0f) << "block " << b << " sample " << i;
                ASSERT_EQ(r[i], 0.0f) << "block " << b << " sample " << i;
            }
        }
    }
}

TEST_F(AuRenderTest, UnitsFeedEachOtherButNotThemselvesInACycle)
{
    Ready(2, 256);
    AuInstance second(AuTestComponent());
    second.SetFormat(44100.0, 2, 2);
    second.SetMaxFramesPerSlice(256);
    second.Initialize();
    // The second unit pulls its input from the fixture's unit, which in turn pulls Ramp.
    second.ConnectInput(U());
    std::vector<float> l(256), r(256);
    float* outs[2] = {l.data(), r.data()};
    ASSERT_EQ(second.TryRender(outs, 2, 256, 0.0), noErr);
    // Two units in series delay by 2·kLatency, so output 100 carries input 100 - 2·kLatency. Its
    // ramp value is that index plus 1, times 1e-4.
    EXPECT_NEAR(l[100], static_cast<float>(100 - 2 * AuTestPlugin::kLatency + 1) * 1e-4f, 1e-7);
    // Closing the loop: the first unit now pulls from the second, which pulls from the first.
    unit->ConnectInput(second.Unit());
    // Once the loop is closed, the render is refused with kAudioUnitErr_CannotDoInCurrentContext.
    EXPECT_EQ(second.TryRender(outs, 2, 256, 256.0), kAudioUnitErr_CannotDoInCurrentContext);
}

TEST_F(AuRenderTest, OutputFormatChangeDisconnectsChannelsOfEarlierRenders)
{
    Ready(2, 256);
    {
        std::vector<float> l(256), r(256);
        float* outs[2] = {l.data(), r.data()};
        ASSERT_EQ(unit->TryRender(outs, 2, 256, 0.0), noErr);
        // After a stereo render, output channel 1 counts as connected.
        EXPECT_TRUE(Plugin().OutputConnected(1));
    } // the host frees the buffers of that render
    unit->Uninitialize();
    // The output scope drops to one channel while the unit is uninitialized.
    unit->SetStreamFormat(kAudioUnitScope_Output, 0, 44100.0, 1);
    std::vector<float> mono(256);
    float* outs[1] = {mono.data()};
    ASSERT_EQ(unit->TryRender(outs, 1, 256, 256.0), noErr);
    EXPECT_TRUE(Plugin().OutputConnected(0));
    // The mono render reports channel 1 as disconnected, even though a stereo render connected it
    // before.
    EXPECT_FALSE(Plugin().OutputConnected(1));
}
