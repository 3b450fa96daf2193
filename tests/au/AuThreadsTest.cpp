// SPDX-License-Identifier: MIT
// A host calling from several threads at once: rendering on one, parameter, state and format
// calls on another, instances opened and closed on a third. Every call must go through whole;
// run under ThreadSanitizer it must show no data race.
#include "AuTestComponent.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

constexpr int kRounds = 300;

void Hammer(Component component)
{
    AuInstance unit(component);
    // The format and the slice size are set before Initialize; the render thread later asks for
    // exactly 256 frames.
    unit.SetFormat(48000.0, 2, 2);
    unit.SetMaxFramesPerSlice(256);
    unit.Initialize();
    // The provider fills every channel with a sine indexed by the render's sample time plus the
    // frame, so consecutive blocks continue the same wave.
    unit.SetInputProvider(
        [](const AudioTimeStamp& ts, UInt32, float* const* ch, UInt32 n, UInt32 frames) {
            for (UInt32 c = 0; c < n; ++c)
                for (UInt32 i = 0; i < frames; ++i)
                    ch[c][i] = 0.3f * static_cast<float>(std::sin(0.01 * (ts.mSampleTime + i)));
            return static_cast<OSStatus>(noErr);
        });
    // The parameter list is read once, before any thread starts, so the control thread only
    // indexes a local vector.
    const std::vector<AuParameterInfo> params = unit.GetAllParameterInfo();
    AudioUnit u = unit.Unit();
    // Each counter is incremented by one thread while other threads run, and is read only after
    // all joins.
    std::atomic<int> renderFailures{0}, controlFailures{0}, openFailures{0};

    std::thread render([&] {
        std::vector<float> l(256), r(256);
        for (int i = 0; i < kRounds; ++i)
        {
            float* outs[2] = {l.data(), r.data()};
            // A sample time of 256 * i makes consecutive renders contiguous; a non-finite last
            // sample counts as a failure just as an error status does.
            if (unit.TryRender(outs, 2, 256, 256.0 * i) != noErr || !std::isfinite(outs[0][255]))
                ++renderFailures;
        }
    });
    std::thread control([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            const AuParameterInfo& p = params[static_cast<size_t>(i) % params.size()];
            // The value cycles through seven evenly spaced points: i % 7 == 0 gives minValue and 6
            // gives maxValue.
            float v = p.minValue + (p.maxValue - p.minValue) * static_cast<float>(i % 7) / 6.0f;
            if (AudioUnitSetParameter(u, p.id, kAudioUnitScope_Global, 0, v, 0) != noErr)
                ++controlFailures;
            // The class-info property list returned here belongs to the caller, hence the
            // CFRelease on every successful read.
            CFPropertyListRef state = nullptr;
            UInt32 size = sizeof state;
            if (AudioUnitGetProperty(u, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                     &state, &size) != noErr)
                ++controlFailures;
            else
            {
                // Every tenth round writes the state just read back into the unit while renders
                // continue.
                if (i % 10 == 0 &&
                    AudioUnitSetProperty(u, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                         &state, sizeof state) != noErr)
                    ++controlFailures;
                CFRelease(state);
            }
            // A reset every 25 rounds interrupts the running delay state on the render thread.
            if (i % 25 == 0)
                AudioUnitReset(u, kAudioUnitScope_Global, 0);
        }
    });
    std::thread opener([&] {
        // Thirty separate instances are opened and closed against the same component while the
        // shared unit is in use.
        for (int i = 0; i < kRounds / 10; ++i)
        {
            ComponentInstance ci = nullptr;
            if (OpenAComponent(component, &ci) != noErr)
                ++openFailures;
            else
                CloseComponent(ci);
        }
    });
    // All three threads are joined before any counter is checked.
    render.join();
    control.join();
    opener.join();
    EXPECT_EQ(renderFailures.load(), 0);
    EXPECT_EQ(controlFailures.load(), 0);
    EXPECT_EQ(openFailures.load(), 0);
}

} // namespace

TEST(AuThreads, TestPluginTakesCallsFromThreeThreads)
{
    Hammer(AuTestComponent());
}

#ifdef SUBRA_AU_BUNDLE_PATH
TEST(AuThreads, SubraComponentTakesCallsFromThreeThreads)
{
    // This test exists only when the build defines the bundle path.
    auto bundle = AuBundle::Load(SUBRA_AU_BUNDLE_PATH);
    Hammer(bundle->GetComponent());
}
#endif
