// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginTest.h"

#include <cstdlib>

/// The ZT Subra parameter table on the test binding, for feeding chunks to the readers.
class FuzzPlugin : public IAudioPluginTest
{
public:
    explicit FuzzPlugin(int nPresets = 1, const char* channels = "1-1-0 2-2-0")
        : IAudioPluginTest(TestInstanceInfo(), 8, channels, nPresets, "ZT Subra", "", "Tarnwig",
                           0x50008, 0x71637366, 0x54727767, 2048, false, false, false)
    {
        GetParam(0)->DefineDouble("Threshold", -100.0, -120.0, 0.0, 0.1, "dB", "", 1.0);
        GetParam(1)->DefineDouble("PhantomFreq", 20.0, 1.0, 500.0, 0.1, "Hz", "", 1.0);
        GetParam(2)->DefineDouble("PhantomMix", 50.0, 0.0, 100.0, 0.1, "%", "", 1.0);
        GetParam(3)->DefineDouble("SubOrder", 1.0, 1.5, 4.5, 1.0, "", "", 1.0);
        GetParam(4)->DefineDouble("SubMix", 0.0, 0.0, 100.0, 0.1, "%", "", 1.0);
        GetParam(5)->DefineDouble("OutGain", 0.0, -12.0, 12.0, 0.1, "dB", "", 1.0);
        GetParam(6)->DefineInt("MonoOut", 0, 0, 1, "", "");
        GetParam(7)->DefineInt("AdaptivePhant", 0, 0, 1, "", "");
    }

    void OnEditorResize(int, int) override {}

    /// Stops the run when a read left a parameter outside its range (or not a number). The
    /// SubOrder default lies below its range by design, so only values that were read count.
    void CheckValues() const
    {
        for (int i = 0; i < NParams(); ++i)
        {
            const IParam* p = GetParam(i);
            const double v = p->Value();
            if (v != p->GetDefault() && !(v >= p->GetMin() && v <= p->GetMax()))
                std::abort();
        }
    }
};
