// SPDX-License-Identifier: MIT
// ZT Subra's identity, parameter table, engine geometry per sample rate and parameter routing.
#include "SubraHarness.h"

#include "Conversions.h"
#include "ParamSmoother.h"
#include "SubraBufferSize.h"
#include "SubraProcess2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{

/// Where the smoother is heading: a copy of it, stepped until it has snapped to its target.
double SmootherTarget(const ParamSmoother& smoother)
{
    // Stepping a copy leaves the plugin's own smoother untouched, so reading the target does not
    // advance the gain the plugin applies next.
    ParamSmoother copy = smoother;
    // The loop simply runs long enough for the glide to snap. If it had not snapped, the copy
    // would return a value still on the glide rather than the target, and the tolerance in
    // OutputGainTargets would fail.
    for (int i = 0; i < 200000; ++i)
        copy.Step();
    return copy.Get();
}
} // namespace

// The plugin is built directly, without the harness, so no rate, block size or parameters have
// been pushed. The latency of 2048 is the buffer length the rate table below gives for 44.1 and 48
// kHz.
TEST(Subra, IdentityAndDefaultPreset)
{
    Subra plugin(TestInstanceInfo{});
    EXPECT_STREQ(plugin.GetPluginName(), "ZT Subra");
    EXPECT_STREQ(plugin.GetMakerName(), "Tarnwig");
    EXPECT_STREQ(plugin.GetProductName(), "");
    EXPECT_EQ(plugin.GetUniqueID(), 0x71637366);
    EXPECT_EQ(plugin.GetMakerID(), 0x54727767);
    EXPECT_EQ(plugin.GetPluginVersion(true), 50008);
    EXPECT_EQ(plugin.NParams(), 8);
    // Mono-to-mono and stereo-to-stereo are accepted, and two inputs into one output is refused.
    EXPECT_TRUE(plugin.LegalIO(1, 1));
    EXPECT_TRUE(plugin.LegalIO(2, 2));
    EXPECT_FALSE(plugin.LegalIO(2, 1));
    EXPECT_FALSE(plugin.DoesMidi());
    EXPECT_FALSE(plugin.DoesChunks());
    EXPECT_FALSE(plugin.IsInstrument());
    EXPECT_EQ(plugin.GetLatency(), 2048);

    ASSERT_EQ(plugin.NPresets(), 1);
    EXPECT_STREQ(plugin.GetPresetName(0), "-");
    EXPECT_TRUE(plugin.IsPresetInitialized(0));
    // The single preset must hold exactly the bytes the default parameters serialise to, compared
    // byte for byte. Changing any default or the parameter order makes the preset and the defaults
    // differ here.
    IByteChunk defaults;
    plugin.SerializeParams(&defaults);
    ASSERT_NE(plugin.GetPresetChunk(0), nullptr);
    ASSERT_EQ(plugin.GetPresetChunk(0)->Size(), defaults.Size());
    EXPECT_EQ(std::memcmp(plugin.GetPresetChunk(0)->GetBytes(), defaults.GetBytes(),
                          static_cast<size_t>(defaults.Size())),
              0);
}

TEST(Subra, ParameterTable)
{
    struct Row
    {
        const char* name;
        const char* label;
        IParam::ParamType type;
        double def, min, max, step;
        int precision;
    };
    // Row i must describe the parameter at index i, because the loop below reads the rows by
    // position and checks every field exactly.
    const Row rows[] = {
        {"Threshold", "dB", IParam::ParamType::Double, -100, -120, 0, 0.1, 1},
        {"PhantomFreq", "Hz", IParam::ParamType::Double, 20, 1, 500, 0.1, 1},
        {"PhantomMix", "%", IParam::ParamType::Double, 50, 0, 100, 0.1, 1},
        {"SubOrder", "", IParam::ParamType::Double, 1, 1.5, 4.5, 1, 0},
        {"SubMix", "%", IParam::ParamType::Double, 0, 0, 100, 0.1, 1},
        {"OutGain", "dB", IParam::ParamType::Double, 0, -12, 12, 0.1, 1},
        {"MonoOut", "", IParam::ParamType::Int, 0, 0, 1, 1, 0},
        {"AdaptivePhant", "", IParam::ParamType::Int, 0, 0, 1, 1, 0},
    };
    Subra plugin(TestInstanceInfo{});
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const IParam* p = plugin.GetParam(i);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->GetName(), rows[i].name);
        EXPECT_STREQ(p->GetLabel(), rows[i].label);
        EXPECT_STREQ(p->GetGroup(), "");
        EXPECT_EQ(p->Type(), rows[i].type);
        // Both the current value and the default are compared exactly, so a freshly built plugin
        // has moved no parameter off its default.
        EXPECT_EQ(p->Value(), rows[i].def);
        EXPECT_EQ(p->GetDefault(), rows[i].def);
        double lo = 0, hi = 0;
        p->GetBounds(&lo, &hi);
        EXPECT_EQ(lo, rows[i].min);
        EXPECT_EQ(hi, rows[i].max);
        EXPECT_EQ(p->GetStep(), rows[i].step);
        EXPECT_EQ(p->GetShape(), 1.0);
        EXPECT_EQ(p->GetDisplayPrecision(), rows[i].precision);
        EXPECT_EQ(p->CountDisplayTexts(), 0);
    }
    // Index 8, one past the table, must give null rather than a parameter.
    EXPECT_EQ(plugin.GetParam(8), nullptr);
}

TEST(Subra, BufferSizeAndLatencyFollowTheSampleRate)
{
    struct Row
    {
        double rate;
        int bufferSize;
    };
    // Every row's latency equals its buffer size. Rates at or below 48 kHz stay at 2048, and each
    // doubling from 44.1 kHz doubles it, for example 96000 gives 4096 and 192000 gives 8192.
    const Row rows[] = {
        {22050, 2048},
        {32000, 2048},
        {44100, 2048},
        {48000, 2048},
        {88200, 4096},
        {96000, 4096},
        {176400, 8192},
        {192000, 8192},
        {352800, 16384},
        // Rate factors that are not powers of two take the nearest one, ties upward.
        {110250, 8192},
        {128000, 8192},
        {132300, 8192},
        {144000, 8192},
        {220500, 8192},
        {384000, 16384},
    };
    // One harness serves all rows, so each ChangeSampleRate acts on a plugin already set to the
    // previous row's rate. The rows therefore also check that a rate change on a live plugin
    // rebuilds the geometry.
    SubraHarness host(SubraHarness::Setup{});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.rate);
        EXPECT_EQ(SubraBufferSize(row.rate), row.bufferSize);
        EXPECT_TRUE(SubraSupportsSampleRate(row.rate));
        host.plugin->ChangeSampleRate(row.rate);
        const StftGeometry& geometry = host.plugin->GetFftObj()->GetGeometry();
        EXPECT_EQ(geometry.bufferSize, row.bufferSize);
        EXPECT_EQ(geometry.sampleRate, row.rate);
        // Both channel engines run on the engine's geometry, not on the one they were built with.
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(host.plugin->GetProcessObj(channel)->GetGeometry(), geometry) << channel;
        EXPECT_EQ(host.plugin->GetLatency(), row.bufferSize);
        // The last entry in ReportedLatencies shows the new latency was reported to the host, not
        // only stored.
        EXPECT_EQ(host.plugin->ReportedLatencies().back(), row.bufferSize);
    }
}

TEST(Subra, RatesTheTransformCannotTakeAreNotSupported)
{
    // Zero, negative, NaN, infinite and very large rates are refused. The value 1.2e6 lies above
    // 705600, the largest rate accepted below.
    const double refused[] = {0.0,
                              -44100.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              1.2e6,
                              1e300};
    Subra plugin(TestInstanceInfo{});
    for (double rate : refused)
    {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(SubraSupportsSampleRate(rate));
        // The free function and the member must agree on every refused rate.
        EXPECT_FALSE(plugin.SupportsSampleRate(rate)); // what a binding asks
    }
    EXPECT_TRUE(plugin.SupportsSampleRate(44100.0));
    EXPECT_TRUE(SubraSupportsSampleRate(705600.0)); // 16 x 2048 = 32768 points, the largest
}

TEST(Subra, ParameterChangesReachBothEngines)
{
    struct Row
    {
        const char* what;
        int index;
        double value;
        void (*check)(const SubraProcess2&);
    };
    // Each row sets one parameter the way a host does, then checks the value both channel engines
    // hold. Percentages arrive as fractions, so 50 becomes 0.5. SubOrder arrives with its
    // fractional part dropped, so 1.5 becomes 1 and 4.5 becomes 4.
    const Row rows[] = {
        {"threshold", Subra::kThreshold, -42.5,
         [](const SubraProcess2& e) { EXPECT_EQ(e.GetTracker().GetThresholdDb(), -42.5); }},
        {"phantom frequency", Subra::kPhantomFreq, 123.4,
         [](const SubraProcess2& e) { EXPECT_EQ(e.GetPhantomFreq(), 123.4); }},
        {"phantom mix 50 %", Subra::kPhantomMix, 50.0,
         [](const SubraProcess2& e) { EXPECT_EQ(e.GetPhantomMix(), 0.5); }},
        {"sub mix 25 %", Subra::kSubMix, 25.0,
         [](const SubraProcess2& e) { EXPECT_EQ(e.GetSubMix(), 0.25); }},
        {"sub order 1.5", Subra::kSubOrder, 1.5,
         [](const SubraProcess2& e) { EXPECT_EQ(e.GetSubOrder(), 1); }},
        {"sub order 4.5", Subra::kSubOrder, 4.5,
         [](const SubraProcess2& e) { EXPECT_EQ(e.GetSubOrder(), 4); }},
        {"adaptive on", Subra::kAdaptivePhant, 1.0,
         [](const SubraProcess2& e) { EXPECT_TRUE(e.IsAdaptivePhantom()); }},
        {"adaptive off", Subra::kAdaptivePhant, 0.0,
         [](const SubraProcess2& e) { EXPECT_FALSE(e.IsAdaptivePhantom()); }},
    };
    SubraHarness host(SubraHarness::Setup{});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        host.Set(row.index, row.value);
        for (int c = 0; c < 2; ++c)
        {
            ASSERT_NE(host.plugin->GetProcessObj(c), nullptr);
            row.check(*host.plugin->GetProcessObj(c));
        }
    }
    // Besides its engines, the plugin itself records the adaptive flag.
    host.Set(Subra::kAdaptivePhant, 1.0);
    EXPECT_TRUE(host.plugin->IsAdaptivePhantom());
}

TEST(Subra, InitialisationHandsTheEnginesEveryParameter)
{
    // Only three parameters are set before initialisation. The threshold check shows that an unset
    // parameter still reaches the engines at its default of -100 dB through Initialize.
    SubraHarness::Setup setup;
    setup.params = {{Subra::kPhantomMix, 80.0}, {Subra::kSubOrder, 3.5}, {Subra::kSubMix, 40.0}};
    SubraHarness host(setup);
    for (int c = 0; c < 2; ++c)
    {
        const SubraProcess2& e = *host.plugin->GetProcessObj(c);
        EXPECT_EQ(e.GetPhantomMix(), 0.8);
        EXPECT_EQ(e.GetSubOrder(), 3);
        EXPECT_EQ(e.GetSubMix(), 0.4);
        EXPECT_EQ(e.GetTracker().GetThresholdDb(), -100.0);
    }
}

TEST(Subra, OutputGainTargets)
{
    struct Row
    {
        double db;
        double amplitude;
    };
    // Each amplitude is 10^(dB/20): -12 dB gives 0.251188643, +12 dB gives 3.981071706 and 0 dB
    // gives exactly 1. The 1e-8 tolerance covers the digits written here.
    const Row rows[] = {{-12.0, 0.251188643}, {12.0, 3.981071706}, {0.0, 1.0}};
    SubraHarness host(SubraHarness::Setup{});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.db);
        host.Set(Subra::kOutGain, row.db);
        // Right after Set, the smoother is still gliding, so the test reads the end of the glide
        // rather than the current value.
        EXPECT_NEAR(SmootherTarget(*host.plugin->GetOutGainSmoother()), row.amplitude, 1e-8);
    }
}

TEST(Subra, FirstOutGainPushJumpsWithoutRamp)
{
    // Before the host initialises, the gain is silence.
    Subra fresh(TestInstanceInfo{});
    // A fresh smoother holds 0, so anything rendered before initialisation comes out silent.
    EXPECT_EQ(fresh.GetOutGainSmoother()->Get(), 0.0);

    SubraHarness::Setup setup;
    setup.params = {{Subra::kOutGain, -12.0}};
    SubraHarness host(setup);
    // After Initialize, the smoother equals DbToAmp(-12) exactly, with no ramp up from 0. The
    // first push therefore jumps instead of gliding from silence.
    EXPECT_EQ(host.plugin->GetOutGainSmoother()->Get(), DbToAmp(-12.0));
}

TEST(Subra, MonoOutOnlyMarksTheNextBlock)
{
    SubraHarness host(SubraHarness::Setup{});
    // The number of latency reports is taken beforehand so the test can tell whether the mode
    // change caused a reset.
    const size_t before = host.plugin->ReportedLatencies().size();
    host.Set(Subra::kMonoOut, 1.0);
    EXPECT_TRUE(host.plugin->IsMonoOut());
    // No reset yet: that happens at the start of the next block.
    EXPECT_EQ(host.plugin->ReportedLatencies().size(), before);
    // Rendering one 64-sample block carries out the pending reset, which adds exactly one latency
    // report.
    host.Render({SubraHarness::Signal(64, 0.1), SubraHarness::Signal(64, 0.1)}, 64);
    EXPECT_EQ(host.plugin->ReportedLatencies().size(), before + 1);
    // Any value that does not truncate to exactly 1 is off.
    const struct
    {
        double value;
        bool on;
    } values[] = {{0.99, false}, {1.0, true}, {0.0, false}};
    for (const auto& v : values)
    {
        host.Set(Subra::kMonoOut, v.value);
        EXPECT_EQ(host.plugin->IsMonoOut(), v.on) << v.value;
        host.Set(Subra::kAdaptivePhant, v.value);
        EXPECT_EQ(host.plugin->IsAdaptivePhantom(), v.on) << v.value;
    }
}
