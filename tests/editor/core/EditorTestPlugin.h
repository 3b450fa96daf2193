// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginTest.h"
#include "SubraParams.h"

#include <vector>

/// A plugin on the test binding with ZT Subra's eight parameters, an enumeration with display
/// texts (8) and a parameter shown negated (9); it records what the editor sends it.
class EditorTestPlugin : public IAudioPluginTest
{
public:
    static constexpr int kEnumParam = 8;
    static constexpr int kNegatedParam = 9;

    struct GuiChange
    {
        int index;
        double normalized;
    };

    EditorTestPlugin()
        : IAudioPluginTest(TestInstanceInfo(), 10, "1-1-0 2-2-0", 1, "Editor Test", "", "Tarnwig",
                           0x10000, 0x74657374, 0x54727767, 0, false, false, false)
    {
        SubraParams::DefineAll(*this);
        IParam* e = GetParam(kEnumParam);
        e->DefineEnum("Mode", 1, 3);
        e->AddDisplayText(0, "Low");
        e->AddDisplayText(1, "Mid");
        e->AddDisplayText(2, "High");
        IParam* n = GetParam(kNegatedParam);
        n->DefineDouble("Cut", 10.0, 0.0, 40.0, 0.1, "dB");
        n->SetNegateDisplay(true);
    }

    void OnEditorResize(int, int) override {}

    void SetParameterFromGUI(int index, double normalized) override
    {
        guiChanges.push_back({index, normalized});
        IAudioPluginTest::SetParameterFromGUI(index, normalized);
    }

    std::vector<GuiChange> guiChanges;
};
