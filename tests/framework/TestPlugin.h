// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginTest.h"
#include "IPluginEditor.h"
#include "SubraIdentity.h"
#include "SubraParams.h"

#include <utility>
#include <vector>

/// A plugin on the test binding with nothing of its own.
class BarePlugin : public IAudioPluginTest
{
public:
    using IAudioPluginTest::IAudioPluginTest;
    // The only override it needs; resizes are ignored.
    void OnEditorResize(int, int) override {}
};

/// A plugin on the test binding with ZT Subra's identity and parameter table, recording the
/// calls the framework makes into it.
class TestPlugin : public IAudioPluginTest
{
public:
    // Parameters are defined by SubraParams::DefineAll after the base is built, so the count
    // passed in must equal SubraParams::kNumParams.
    explicit TestPlugin(const char* channels = "1-1-0 2-2-0", int nPresets = 1,
                        TestInstanceInfo info = TestInstanceInfo())
        : IAudioPluginTest(
              info, SubraParams::kNumParams, channels, nPresets, SubraIdentity::kEffectName,
              SubraIdentity::kProductName, SubraIdentity::kMakerName, SubraIdentity::kVersionNumber,
              SubraIdentity::kUniqueID, SubraIdentity::kMakerID, 2048, false, false, false)
    {
        SubraParams::DefineAll(*this);
    }

    void OnEditorResize(int width, int height) override
    {
        editorResizes.push_back({width, height});
    }

    // The base handler runs first, then the index is recorded, so handled keeps the order in which
    // the framework called.
    void HandleParamChange(int index) override
    {
        IAudioPluginTest::HandleParamChange(index);
        handled.push_back(index);
    }

    void HandleReset() override
    {
        IAudioPluginTest::HandleReset();
        ++resets;
    }

    void ProcessBlock(double** inputs, double** outputs, int frameCount) override
    {
        ++blocks;
        IAudioPluginTest::ProcessBlock(inputs, outputs, frameCount);
    }

    // Counts restores, so tests can tell a restore that ran from one that was refused.
    void OnPresetRestored() override { ++presetsRestored; }

    // Live values in index order, so they can be compared with a vector literal.
    std::vector<double> Values() const
    {
        std::vector<double> v;
        for (int i = 0; i < NParams(); ++i)
            v.push_back(GetParam(i)->Value());
        return v;
    }

    // These four give raw access to the base's channel buffers and do no bounds check; i must be a
    // valid channel index.
    double* InputSlot(int i) const { return inData.Get()[i]; }
    double* OutputSlot(int i) const { return outData.Get()[i]; }
    double* InputScratch(int i) const { return inChannels.Get(i)->scratch.Get(); }
    double* OutputScratch(int i) const { return outChannels.Get(i)->scratch.Get(); }

    // Every index passed to HandleParamChange in call order; tests clear it just before the step
    // they check.
    std::vector<int> handled;
    std::vector<std::pair<int, int>> editorResizes;
    int resets = 0;
    int blocks = 0;
    int presetsRestored = 0;
};

/// An editor that records what the plugin base asks of it.
class FakeEditor : public IPluginEditor
{
public:
    // One ValueFromHost call as the editor got it.
    struct Push
    {
        int index;
        double value;
        bool normalized;
    };

    // If a flag is given, the destructor sets it, so a test can see whether the plugin deleted the
    // editor it owns.
    explicit FakeEditor(bool* deleted = nullptr) : deletedFlag(deleted) {}
    ~FakeEditor() override
    {
        if (deletedFlag)
            *deletedFlag = true;
    }

    void ValueFromHost(int paramIdx, double value, bool normalized) override
    {
        pushes.push_back({paramIdx, value, normalized});
    }
    void CreateBitmaps() override { ++bitmapsCreated; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void Resize(int w, int h) override
    {
        width = w;
        height = h;
        ++resizes;
    }
    void* OpenEditorView(void*) override { return nullptr; }
    void* OpenLegacyEditorView(void*, void*) override { return nullptr; }
    void CloseEditorView() override {}

    std::vector<Push> pushes;
    int bitmapsCreated = 0;
    int resizes = 0;
    // Width and Height return 454 and 375 until Resize changes them.
    int width = 454;
    int height = 375;

private:
    bool* deletedFlag;
};
