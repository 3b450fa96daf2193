// SPDX-License-Identifier: MIT
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// What a host reads back is what the plugin declared, the version also packed and as text.
TEST(PluginBase, IdentityAndVersionAsAHostReadsThem)
{
    // Versions are packed as major << 16 | minor << 8 | patch. The decimal form is major * 10000 +
    // minor * 100 + patch. For example, 0x0A1463 is 10, 20, 99, giving 102099 and "v10.20.99".
    const struct
    {
        const char* name;
        const char* product;
        const char* maker;
        int uniqueID, makerID;
        int packed;
        int decimal;
        const char* text;
    } cases[] = {
        {"ZT Subra", "", "Tarnwig", 0x71637366, 0x54727767, 0x50008, 50008, "v5.0.8"},
        {"n", "p", "m", 1, 2, 0x010203, 10203, "v1.2.3"},
        {"Other", "Suite", "Maker", -1, 0, 0x0A1463, 102099, "v10.20.99"},
        {"", "", "", 0, 0, 0, 0, "v0.0.0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        BarePlugin plugin(TestInstanceInfo(), 0, "1-1-0", 0, c.name, c.product, c.maker, c.packed,
                          c.uniqueID, c.makerID, 0, false, false, false);
        EXPECT_STREQ(plugin.GetPluginName(), c.name);
        EXPECT_STREQ(plugin.GetProductName(), c.product);
        EXPECT_STREQ(plugin.GetMakerName(), c.maker);
        EXPECT_EQ(plugin.GetUniqueID(), c.uniqueID);
        EXPECT_EQ(plugin.GetMakerID(), c.makerID);
        EXPECT_EQ(plugin.GetPluginVersion(false), c.packed);
        EXPECT_EQ(plugin.GetPluginVersion(true), c.decimal);
        char text[16];
        plugin.GetPluginVersionText(text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
}

// These are the values before any host setup. GetParam returns null for -1 and for NParams(),
// which is one past the last index.
TEST(PluginBase, FreshPluginBeforeTheHostSetsItUp)
{
    TestPlugin plugin;
    EXPECT_EQ(plugin.GetLatency(), 2048);
    EXPECT_EQ(plugin.GetSampleRate(), 44100.0);
    EXPECT_EQ(plugin.GetBlockSize(), 0);
    EXPECT_EQ(plugin.GetApi(), 2);
    EXPECT_EQ(plugin.GetParam(plugin.NParams()), nullptr);
    EXPECT_EQ(plugin.GetParam(-1), nullptr);
}

// Name, product and maker each keep 127 characters.
TEST(PluginBase, LongNamesAreCutToTheirFields)
{
    const std::string name(300, 'z');
    BarePlugin plugin(TestInstanceInfo(), 0, "1-1-0", 0, name.c_str(), name.c_str(), name.c_str(),
                      0, 1, 2, 0, false, false, false);
    EXPECT_EQ(std::string(plugin.GetPluginName()), name.substr(0, 127));
    EXPECT_EQ(std::string(plugin.GetProductName()), name.substr(0, 127));
    EXPECT_EQ(std::string(plugin.GetMakerName()), name.substr(0, 127));
}

// Parameter 2 spans 0..100, so 0.25 gives 25. The host report carries the normalised position as
// passed, and HandleParamChange runs once. Whole parameter 6 rounds 0.7 to 1. Indices 8 and -1 are
// outside the eight parameters, and NaN is rejected: none of these changes a value, reports, or
// calls the handler.
TEST(PluginBase, SetParameterFromGUIAppliesAndTellsTheHost)
{
    TestPlugin plugin;
    plugin.SetParameterFromGUI(2, 0.25);
    EXPECT_EQ(plugin.GetParam(2)->Value(), 25.0);
    ASSERT_EQ(plugin.ParamChanges().size(), 1u);
    EXPECT_EQ(plugin.ParamChanges()[0].index, 2);
    EXPECT_EQ(plugin.ParamChanges()[0].normalized, 0.25);
    EXPECT_EQ(plugin.handled, std::vector<int>{2});

    // Whole parameters are rounded to their step.
    plugin.SetParameterFromGUI(6, 0.7);
    EXPECT_EQ(plugin.GetParam(6)->Value(), 1.0);

    // Nothing happens for an unknown index or a position that is not a number.
    plugin.ClearReports();
    plugin.handled.clear();
    plugin.SetParameterFromGUI(8, 0.5);
    plugin.SetParameterFromGUI(-1, 0.5);
    plugin.SetParameterFromGUI(1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(plugin.GetParam(1)->Value(), 20.0);
    EXPECT_TRUE(plugin.ParamChanges().empty());
    EXPECT_TRUE(plugin.handled.empty());
}

namespace
{
// Whether another thread could take the plugin mutex right now.
bool MutexIsFree(IAudioPlugin& plugin)
{
    bool free = false;
    std::thread probe([&] {
        free = plugin.GetMutex().TryEnter();
        if (free)
            plugin.GetMutex().Leave();
    });
    probe.join();
    return free;
}

// For every HandleParamChange, this records whether the plugin mutex was held at that moment.
class LockCheckingPlugin : public TestPlugin
{
public:
    void HandleParamChange(int index) override
    {
        heldDuringChange.push_back(!MutexIsFree(*this));
        TestPlugin::HandleParamChange(index);
    }
    std::vector<bool> heldDuringChange;
};
} // namespace

// Expected calls are Initialize 8, one GUI change, UnserializeParams 8 and RestorePreset 8, for 25
// in all. SerializeParams and StoreDefaultPreset call the handler no times. The mutex must be held
// during every call and free again afterwards.
TEST(PluginBase, ParameterPathsHoldTheMutex)
{
    LockCheckingPlugin plugin;
    EXPECT_TRUE(MutexIsFree(plugin));
    plugin.Initialize();
    EXPECT_EQ(plugin.handled, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    plugin.SetParameterFromGUI(0, 0.5);
    IByteChunk chunk;
    plugin.SerializeParams(&chunk);
    plugin.UnserializeParams(&chunk, 0);
    plugin.StoreDefaultPreset("-", 1);
    plugin.RestorePreset(0);
    ASSERT_EQ(plugin.heldDuringChange.size(), 8u + 1u + 8u + 8u);
    for (size_t i = 0; i < plugin.heldDuringChange.size(); ++i)
        EXPECT_TRUE(plugin.heldDuringChange[i]) << "call " << i;
    EXPECT_TRUE(MutexIsFree(plugin));
}

// A null editor is ignored. Attaching pushes each parameter's normalised value: parameter 0 at 20
// in 0..120 gives 20/120, and parameter 3's default below its minimum gives 0. PushValuesToEditor
// instead sends plain values. The plugin deletes an editor when replacing it and the last one when
// the plugin is destroyed.
TEST(PluginBase, AttachEditorPushesNormalisedValuesAndOwnsTheEditor)
{
    bool deleted = false;
    {
        TestPlugin plugin;
        plugin.AttachEditor(nullptr);
        EXPECT_EQ(plugin.GetEditor(), nullptr);

        auto* editor = new FakeEditor(&deleted);
        plugin.AttachEditor(editor);
        EXPECT_EQ(plugin.GetEditor(), editor);
        EXPECT_EQ(editor->bitmapsCreated, 1);
        ASSERT_EQ(editor->pushes.size(), 8u);
        for (int i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(editor->pushes[static_cast<size_t>(i)].index, i);
            EXPECT_TRUE(editor->pushes[static_cast<size_t>(i)].normalized);
            EXPECT_DOUBLE_EQ(editor->pushes[static_cast<size_t>(i)].value,
                             plugin.GetParam(i)->GetNormalized());
        }
        EXPECT_DOUBLE_EQ(editor->pushes[0].value, 20.0 / 120.0);
        EXPECT_EQ(editor->pushes[3].value, 0.0); // default below the minimum

        editor->pushes.clear();
        plugin.PushValuesToEditor();
        ASSERT_EQ(editor->pushes.size(), 8u);
        EXPECT_EQ(editor->pushes[1].value, 20.0);
        EXPECT_FALSE(editor->pushes[1].normalized);

        // A second editor replaces (and frees) the first.
        bool secondDeleted = false;
        plugin.AttachEditor(new FakeEditor(&secondDeleted));
        EXPECT_TRUE(deleted);
        deleted = false;
        plugin.AttachEditor(new FakeEditor(&deleted));
        EXPECT_TRUE(secondDeleted);
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

// Nothing happens without an editor or when the size equals the current 454 x 375. A real change
// is reported to the host and resizes the editor.
TEST(PluginBase, ResizeEditorOnlyWhenTheSizeChanges)
{
    TestPlugin plugin;
    plugin.ResizeEditor(100, 100); // no editor: nothing to do
    EXPECT_TRUE(plugin.editorResizes.empty());

    auto* editor = new FakeEditor();
    plugin.AttachEditor(editor);
    plugin.ResizeEditor(454, 375);
    EXPECT_TRUE(plugin.editorResizes.empty());
    EXPECT_EQ(editor->resizes, 0);
    plugin.ResizeEditor(500, 375);
    ASSERT_EQ(plugin.editorResizes.size(), 1u);
    EXPECT_EQ(plugin.editorResizes[0], std::make_pair(500, 375));
    EXPECT_EQ(editor->Width(), 500);
}

// A reset happens only on a change from stopped to running, not on each call while running.
TEST(PluginBase, TransportStartResetsOnce)
{
    TestPlugin plugin;
    const struct
    {
        bool running;
        int resetsAfter;
    } steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 1}, {false, 1}, {true, 2}};
    for (const auto& s : steps)
    {
        plugin.SetTransportRunning(s.running);
        plugin.ResetOnTransportStart();
        EXPECT_EQ(plugin.resets, s.resetsAfter);
    }
}

// Samples per beat is rate * 60 / tempo, so 48000 * 60 / 120 = 24000. A tempo of 0 gives 0 instead
// of dividing by zero.
TEST(PluginBase, SamplesPerBeat)
{
    TestPlugin plugin;
    plugin.SetSampleRate(48000.0);
    TimeInfo info;
    info.tempo = 120.0;
    plugin.SetTimeInfo(info);
    EXPECT_EQ(plugin.GetSamplesPerBeat(), 24000.0);
    info.tempo = 0.0;
    plugin.SetTimeInfo(info);
    EXPECT_EQ(plugin.GetSamplesPerBeat(), 0.0);
}

// The sample-rate change and the block-size change each cause one reset, giving 2. HandleMidi
// sends the message back out unchanged.
TEST(PluginBase, TestBindingReportsLatencyAndResetsOnFormatChanges)
{
    TestPlugin plugin;
    plugin.SetLatency(4096);
    EXPECT_EQ(plugin.GetLatency(), 4096);
    EXPECT_EQ(plugin.ReportedLatencies(), std::vector<int>{4096});
    plugin.ChangeSampleRate(96000.0);
    plugin.ChangeBlockSize(512);
    EXPECT_EQ(plugin.GetSampleRate(), 96000.0);
    EXPECT_EQ(plugin.GetBlockSize(), 512);
    EXPECT_EQ(plugin.resets, 2);

    IMidiMsg msg;
    msg.status = 0x90;
    plugin.HandleMidi(msg);
    ASSERT_EQ(plugin.SentMidi().size(), 1u);
    EXPECT_EQ(plugin.SentMidi()[0].status, 0x90);
}

// The default render copies input 1 to output 1 and zeroes the extra output, overwriting the 9s.
TEST(PluginBase, DefaultProcessingCopiesAndZeroes)
{
    TestPlugin plugin("1-2-0");
    plugin.SetBlockSize(4);
    plugin.SetConnections(1, 2);
    std::vector<double> in = {1, 2, 3, 4}, o1(4, 9.0), o2(4, 9.0);
    double* ins[] = {in.data()};
    double* outs[] = {o1.data(), o2.data()};
    plugin.RenderDouble(ins, outs, 4);
    EXPECT_EQ(o1, in);
    EXPECT_EQ(o2, std::vector<double>(4, 0.0));
}
