// SPDX-License-Identifier: MIT
// ZT Subra through its LV2 entry points, as a host drives them: instantiation at the host's
// rate, the latency port, control ports reaching the parameter handler, host runs of any
// length, and the state interface.
#include "Lv2TestHost.h"
#include "ParamSmoother.h"
#include "Subra.h"
#include "SubraProcess2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Walks the descriptor table until Get returns null and returns the descriptor whose variant has
// this suffix, or null if there is none.
const LV2_Descriptor* Variant(const char* suffix)
{
    for (uint32_t i = 0; const LV2_Descriptor* d = TestTable().Get(i); ++i)
        if (TestTable().Variants()[i].suffix == suffix)
            return d;
    return nullptr;
}

Subra* AsSubra(const Lv2TestInstance& inst)
{
    // Null if the instance's plugin is not a Subra.
    return dynamic_cast<Subra*>(inst.Plugin());
}

/// A bass note with a harmonic and some noise-like high content, per channel.
std::vector<std::vector<float>> BassSignal(int channels, size_t n, double rate)
{
    // A 55 Hz tone at 0.4, a 110 Hz tone at 0.2 shifted by c radians, and a 0.05 tone at
    // 1900·(c+1) Hz, so the channels differ and the peak stays under 0.65.
    std::vector<std::vector<float>> s(static_cast<size_t>(channels), std::vector<float>(n));
    for (size_t c = 0; c < s.size(); ++c)
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / rate;
            s[c][i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 55.0 * t) +
                                         0.2 * std::sin(2 * M_PI * 110.0 * t + c) +
                                         0.05 * std::sin(2 * M_PI * 1900.0 * t * (c + 1)));
        }
    return s;
}

std::vector<Lv2TestInstance::Stored> SavedState(Lv2TestInstance& inst)
{
    std::vector<Lv2TestInstance::Stored> saved;
    // EXPECT rather than ASSERT, so a failed save is reported and whatever was stored still gets
    // returned.
    EXPECT_EQ(inst.Save(&saved), LV2_STATE_SUCCESS);
    return saved;
}
} // namespace

TEST(Lv2Binding, OneDescriptorPerChannelConfiguration)
{
    ASSERT_EQ(TestTable().Variants().size(), 2u);
    EXPECT_STREQ(Variant("mono")->URI, "urn:tarnwig:zt-subra:mono");
    EXPECT_STREQ(Variant("stereo")->URI, "urn:tarnwig:zt-subra:stereo");
    // Index 2 is past the two variants and ends the table.
    EXPECT_EQ(TestTable().Get(2), nullptr);
}

TEST(Lv2Binding, LatencyPortFollowsTheRateFromTheFirstRun)
{
    const struct
    {
        double rate;
        float latency;
    } cases[] = {{44100.0, 2048.0f},
                 {48000.0, 2048.0f},
                 {88200.0, 4096.0f},
                 {96000.0, 4096.0f},
                 {192000.0, 8192.0f}};
    for (const char* variant : {"mono", "stereo"})
        for (const auto& c : cases)
        {
            Lv2TestHost host;
            // The mono variant gets one channel and the stereo one two.
            Lv2TestInstance inst(Variant(variant), host, c.rate, variant[0] == 'm' ? 1 : 2);
            ASSERT_TRUE(inst.Ok()) << c.rate;
            inst.descriptor->activate(inst.handle);
            // A host that asks with an empty run gets the value as well.
            inst.descriptor->run(inst.handle, 0);
            EXPECT_EQ(inst.latency, c.latency) << variant << " at " << c.rate;
            // The port shows exactly the plugin's own latency.
            EXPECT_EQ(inst.latency, static_cast<float>(inst.Plugin()->GetLatency()));
            inst.descriptor->deactivate(inst.handle);
        }
}

TEST(Lv2Binding, RatesThePluginRefusesGiveNoInstance)
{
    // Zero, negative, non-finite and very high rates must all make instantiation fail.
    const double refused[] = {0.0,
                              -44100.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              2.0e6,
                              1.0e7};
    for (double rate : refused)
    {
        Lv2TestHost host;
        Lv2TestInstance inst(Variant("stereo"), host, rate, 2);
        EXPECT_FALSE(inst.Ok()) << rate;
    }
}

TEST(Lv2Binding, PortsAtTheFirstRunAreWhereThePluginStarts)
{
    Lv2TestHost host;
    Lv2TestInstance inst(Variant("stereo"), host, 48000.0, 2);
    ASSERT_TRUE(inst.Ok());
    // Values set before activation reach the plugin with the first run: PhantomMix 25 shows up on
    // the processors as 0.25 and SubOrder 3.5 as order 3.
    inst.controls[Subra::kPhantomMix] = 25.0f;
    inst.controls[Subra::kSubOrder] = 3.5f;
    inst.controls[Subra::kOutGain] = -12.0f;
    inst.descriptor->activate(inst.handle);
    inst.Process(BassSignal(2, 64, 48000.0), 64);

    const Subra* subra = AsSubra(inst);
    EXPECT_DOUBLE_EQ(subra->GetProcessObj(0)->GetPhantomMix(), 0.25);
    EXPECT_DOUBLE_EQ(subra->GetProcessObj(1)->GetPhantomMix(), 0.25);
    EXPECT_EQ(subra->GetProcessObj(0)->GetSubOrder(), 3);
    // No glide from 0 dB: the gain is at -12 dB from the first sample.
    EXPECT_NEAR(subra->GetOutGainSmoother()->Get(), std::pow(10.0, -12.0 / 20.0), 1e-9);
}

TEST(Lv2Binding, PortChangesBetweenRunsGoThroughTheParameterHandler)
{
    Lv2TestHost host;
    Lv2TestInstance inst(Variant("stereo"), host, 44100.0, 2);
    ASSERT_TRUE(inst.Ok());
    inst.descriptor->activate(inst.handle);
    const auto signal = BassSignal(2, 32, 44100.0);
    inst.Process(signal, 32);
    const Subra* subra = AsSubra(inst);
    // At 0 dB the gain factor is 1.
    ASSERT_DOUBLE_EQ(subra->GetOutGainSmoother()->Get(), 1.0);

    // The output gain glides: one sample later it has moved by a thousandth of the step.
    inst.controls[Subra::kOutGain] = -12.0f;
    inst.controls[Subra::kSubMix] = 150.0f; // beyond the range: clamped
    inst.controls[Subra::kPhantomFreq] = std::numeric_limits<float>::quiet_NaN(); // ignored
    inst.Process({{0.0f}, {0.0f}}, 1);
    const double target = std::pow(10.0, -12.0 / 20.0);
    // After one sample the gain is 0.999 · 1 + 0.001 · 0.2512, about 0.99925.
    EXPECT_NEAR(subra->GetOutGainSmoother()->Get(), 0.999 + 0.001 * target, 1e-9);
    // The port's 150 is held to 100 on the parameter, which reaches the processor as 1.0.
    EXPECT_DOUBLE_EQ(subra->GetProcessObj(0)->GetSubMix(), 1.0);
    // The NaN port value is skipped, so the processor keeps 20 Hz.
    EXPECT_DOUBLE_EQ(subra->GetProcessObj(0)->GetPhantomFreq(), 20.0);
    EXPECT_DOUBLE_EQ(inst.Plugin()->GetParam(Subra::kSubMix)->Value(), 100.0);

    // MonoOut switches at the next block.
    inst.controls[Subra::kMonoOut] = 1.0f;
    inst.Process(signal, 32);
    EXPECT_TRUE(subra->IsMonoOut());
    // Switching to mono output leaves the latency at 44.1 kHz unchanged.
    EXPECT_EQ(inst.latency, 2048.0f);
}

TEST(Lv2Binding, HostRunsOfAnyLengthGiveTheSameOutput)
{
    // The plugin is prepared for 64-sample blocks; longer runs are split into them, so runs of
    // 1000 and of 64 samples hear the same thing. An empty run writes nothing.
    Lv2TestHost host(64);
    const auto signal = BassSignal(2, 12000, 44100.0);
    std::vector<std::vector<float>> outputs[2];
    const size_t runs[2] = {1000, 64};
    for (int k = 0; k < 2; ++k)
    {
        Lv2TestInstance inst(Variant("stereo"), host, 44100.0, 2);
        ASSERT_TRUE(inst.Ok());
        // Block size 64 comes from the test host.
        ASSERT_EQ(inst.Plugin()->GetBlockSize(), 64);
        inst.controls[Subra::kSubMix] = 60.0f;
        inst.descriptor->activate(inst.handle);
        outputs[k] = inst.Process(signal, runs[k]);

        std::vector<float> untouched(8, 7.0f);
        // The first audio output is pointed at a buffer of 7s; a zero-length run must leave it as
        // it was.
        inst.descriptor->connect_port(inst.handle, inst.layout.FirstAudioOut(), untouched.data());
        inst.descriptor->run(inst.handle, 0);
        EXPECT_EQ(untouched, std::vector<float>(8, 7.0f));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // Not trivially equal: the processed signal arrives after the latency.
    double energy = 0.0;
    // Sums the energy of channel 0 from sample 2048 onward.
    for (size_t i = 2048; i < 12000; ++i)
        energy += outputs[0][0][i] * outputs[0][0][i];
    EXPECT_GT(energy, 1.0);
}

TEST(Lv2Binding, DisabledThePluginPassesTheInputOnDelayedByItsLatency)
{
    Lv2TestHost host;
    Lv2TestInstance inst(Variant("stereo"), host, 44100.0, 2);
    ASSERT_TRUE(inst.Ok());
    inst.controls[Subra::kPhantomMix] = 100.0f;
    // Setting the enable port to 0 bypasses the plugin: the output is the input delayed by 2048
    // samples, with zeros before that.
    inst.enabled = 0.0f;
    inst.descriptor->activate(inst.handle);
    const auto signal = BassSignal(2, 6000, 44100.0);
    const auto bypassed = inst.Process(signal, 500);
    EXPECT_TRUE(inst.Plugin()->IsBypassed());
    EXPECT_EQ(inst.latency, 2048.0f);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < signal[c].size(); ++i)
            ASSERT_EQ(bypassed[c][i], i < 2048 ? 0.0f : signal[c][i - 2048]) << c << " " << i;

    // Enabled again, the effect is heard: the same input now comes out changed.
    inst.enabled = 1.0f;
    const auto processed = inst.Process(signal, 500);
    EXPECT_FALSE(inst.Plugin()->IsBypassed());
    double difference = 0.0;
    for (size_t i = 4096; i < signal[0].size(); ++i)
        difference += std::fabs(processed[0][i] - signal[0][i - 2048]);
    EXPECT_GT(difference, 10.0);
}

TEST(Lv2Binding, StateRestoresExactValuesAndKeepsThemAgainstUnmovedPorts)
{
    Lv2TestHost host;
    Lv2TestInstance a(Variant("stereo"), host, 48000.0, 2);
    ASSERT_TRUE(a.Ok());
    // A value no float port can hold: it must survive the port that shows its float neighbour.
    a.Plugin()->GetParam(Subra::kPhantomFreq)->SetValueClamped(61.1);
    a.Plugin()->GetParam(Subra::kAdaptivePhant)->SetValueClamped(1.0);
    a.Plugin()->GetParam(Subra::kSubOrder)->SetValueClamped(2.5);
    const auto saved = SavedState(a);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].key, host.Map("urn:tarnwig:zt-subra#state"));
    EXPECT_EQ(saved[0].type, host.Map(LV2_ATOM__Chunk));
    // 64 bytes: the eight parameter doubles.
    EXPECT_EQ(saved[0].bytes.size(), 64u);

    Lv2TestInstance b(Variant("stereo"), host, 48000.0, 2);
    ASSERT_TRUE(b.Ok());
    ASSERT_EQ(b.Restore(saved), LV2_STATE_SUCCESS);
    // The ports are set to the float values a host would show after the restore. Since they do not
    // move, the runs must keep the exact doubles from the state.
    b.controls[Subra::kPhantomFreq] = 61.1f;
    b.controls[Subra::kAdaptivePhant] = 1.0f;
    b.controls[Subra::kSubOrder] = 2.5f;
    b.descriptor->activate(b.handle);
    b.Process(BassSignal(2, 16, 48000.0), 16);
    EXPECT_EQ(b.Plugin()->GetParam(Subra::kPhantomFreq)->Value(), 61.1);
    EXPECT_EQ(AsSubra(b)->GetProcessObj(0)->GetPhantomFreq(), 61.1);
    EXPECT_TRUE(AsSubra(b)->IsAdaptivePhantom());
    // Saving again gives the same bytes that were restored.
    EXPECT_EQ(SavedState(b)[0].bytes, saved[0].bytes);

    // Moving the port afterwards still takes effect.
    b.controls[Subra::kPhantomFreq] = 80.0f;
    b.Process(BassSignal(2, 16, 48000.0), 16);
    EXPECT_EQ(b.Plugin()->GetParam(Subra::kPhantomFreq)->Value(), 80.0);
}

TEST(Lv2Binding, DamagedStateIsRefusedAndMissingStateMeansDefaults)
{
    Lv2TestHost host;
    Lv2TestInstance inst(Variant("mono"), host, 44100.0, 1);
    ASSERT_TRUE(inst.Ok());
    inst.Plugin()->GetParam(Subra::kThreshold)->SetValueClamped(-50.0);
    const auto good = SavedState(inst);
    const std::vector<uint8_t> before = good[0].bytes;

    // A copy of the good state with its bytes and type replaced.
    auto withBytes = [&](std::vector<uint8_t> bytes, LV2_URID type) {
        auto s = good;
        s[0].bytes = std::move(bytes);
        s[0].type = type;
        return s;
    };
    const LV2_URID chunk = host.Map(LV2_ATOM__Chunk);
    // 20 bytes is too short, the long chunk has 65 bytes, and the empty one has none; only exactly
    // 64 bytes are accepted.
    std::vector<uint8_t> shortChunk(before.begin(), before.begin() + 20);
    std::vector<uint8_t> longChunk = before;
    longChunk.push_back(0);
    const struct
    {
        const char* what;
        std::vector<Lv2TestInstance::Stored> state;
        LV2_State_Status status;
    } cases[] = {
        {"wrong type", withBytes(before, host.Map(LV2_ATOM__Int)), LV2_STATE_ERR_BAD_TYPE},
        {"short", withBytes(shortChunk, chunk), LV2_STATE_ERR_UNKNOWN},
        {"long", withBytes(longChunk, chunk), LV2_STATE_ERR_UNKNOWN},
        {"empty", withBytes({}, chunk), LV2_STATE_ERR_UNKNOWN},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(inst.Restore(c.state), c.status) << c.what;
        // Each refused restore leaves the saved state unchanged.
        EXPECT_EQ(SavedState(inst)[0].bytes, before) << c.what;
    }

    // NaN values in a chunk of the right size leave those parameters alone.
    std::vector<uint8_t> nanChunk = before;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN overwrites the first double, Threshold, which keeps its -50.
    std::memcpy(nanChunk.data(), &nan, sizeof nan);
    EXPECT_EQ(inst.Restore(withBytes(nanChunk, chunk)), LV2_STATE_SUCCESS);
    EXPECT_EQ(inst.Plugin()->GetParam(Subra::kThreshold)->Value(), -50.0);

    // A state with no entries succeeds and resets the parameters to their defaults, so Threshold
    // goes back to -100.
    EXPECT_EQ(inst.Restore({}), LV2_STATE_SUCCESS);
    EXPECT_EQ(inst.Plugin()->GetParam(Subra::kThreshold)->Value(), -100.0);
}

TEST(Lv2Binding, WithoutTheUridMapTheStateIsUnavailableButThePluginRuns)
{
    // The second argument leaves the URID map out. The block size then falls back to the default,
    // and save reports the missing feature.
    Lv2TestHost host(0, false);
    Lv2TestInstance inst(Variant("mono"), host, 44100.0, 1);
    ASSERT_TRUE(inst.Ok());
    EXPECT_EQ(inst.Plugin()->GetBlockSize(), IAudioPluginLV2::kDefaultBlockSize);
    std::vector<Lv2TestInstance::Stored> saved;
    EXPECT_EQ(inst.Save(&saved), LV2_STATE_ERR_NO_FEATURE);
    EXPECT_TRUE(saved.empty());
    inst.descriptor->activate(inst.handle);
    const auto out = inst.Process(BassSignal(1, 5000, 44100.0), 5000);
    // Even without state support the plugin processes: the last sample, well past the latency, is
    // not silent.
    EXPECT_NE(out[0][4999], 0.0f);
}
