// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPlugin.h"

/// Defines parameters 0..7 of a plugin as ZT Subra's table (Threshold, PhantomFreq,
/// PhantomMix, SubOrder, SubMix, OutGain, MonoOut, AdaptivePhant), so that framework tests and
/// fuzzers work on the ranges, steps and kinds the product uses. The plugin needs at least
/// eight parameters.
inline void DefineSampleParams(IAudioPlugin& plugin)
{
    plugin.GetParam(0)->DefineDouble("Threshold", -100.0, -120.0, 0.0, 0.1, "dB", "", 1.0);
    plugin.GetParam(1)->DefineDouble("PhantomFreq", 20.0, 1.0, 500.0, 0.1, "Hz", "", 1.0);
    plugin.GetParam(2)->DefineDouble("PhantomMix", 50.0, 0.0, 100.0, 0.1, "%", "", 1.0);
    plugin.GetParam(3)->DefineDouble("SubOrder", 1.0, 1.5, 4.5, 1.0, "", "", 1.0);
    plugin.GetParam(4)->DefineDouble("SubMix", 0.0, 0.0, 100.0, 0.1, "%", "", 1.0);
    plugin.GetParam(5)->DefineDouble("OutGain", 0.0, -12.0, 12.0, 0.1, "dB", "", 1.0);
    plugin.GetParam(6)->DefineInt("MonoOut", 0, 0, 1, "", "");
    plugin.GetParam(7)->DefineInt("AdaptivePhant", 0, 0, 1, "", "");
}
