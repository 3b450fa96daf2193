// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginTest.h"
#include "SubraIdentity.h"
#include "SubraParams.h"

#include <cstdlib>

/// The ZT Subra parameter table on the test binding, for feeding chunks to the readers.
class FuzzPlugin : public IAudioPluginTest
{
public:
    explicit FuzzPlugin(int nPresets = 1, const char* channels = "1-1-0 2-2-0")
        : IAudioPluginTest(TestInstanceInfo(), SubraParams::kNumParams, channels, nPresets,
                           SubraIdentity::kEffectName, SubraIdentity::kProductName,
                           SubraIdentity::kMakerName, SubraIdentity::kVersionNumber,
                           SubraIdentity::kUniqueID, SubraIdentity::kMakerID, 2048, false, false,
                           false)
    {
        SubraParams::DefineAll(*this);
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
