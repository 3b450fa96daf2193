// SPDX-License-Identifier: MIT
#pragma once

#include "ParamRecord.h"

/// ZT Subra's parameters: their indices (the order hosts, saved states and presets see) and the
/// table that declares them. The plugin, the framework's test doubles and the bindings that
/// describe parameters to a host all read this one table.
struct SubraParams
{
    enum EParams
    {
        kThreshold = 0,
        kPhantomFreq,
        kPhantomMix,
        kSubOrder,
        kSubMix,
        kOutGain,
        kMonoOut,
        kAdaptivePhant,
        kNumParams
    };

    using Kind = ParamRecord::Kind;

    /// One record per parameter, indexed by EParams.
    static constexpr ParamRecord kTable[kNumParams] = {
        {"Threshold", Kind::Double, -100.0, -120.0, 0.0, 0.1, "dB"},
        {"PhantomFreq", Kind::Double, 20.0, 1.0, 500.0, 0.1, "Hz"},
        {"PhantomMix", Kind::Double, 50.0, 0.0, 100.0, 0.1, "%"},
        // The default of 1 lies below the minimum on purpose: the engines truncate, so 1 and
        // 1.5 both mean one octave down, and the knob's four positions mean one to four octaves.
        {"SubOrder", Kind::Double, 1.0, 1.5, 4.5, 1.0, ""},
        {"SubMix", Kind::Double, 0.0, 0.0, 100.0, 0.1, "%"},
        {"OutGain", Kind::Double, 0.0, -12.0, 12.0, 0.1, "dB"},
        // Plain integer switches without the boolean kind's "off"/"on" texts.
        {"MonoOut", Kind::Int, 0.0, 0.0, 1.0, 1.0, ""},
        {"AdaptivePhant", Kind::Int, 0.0, 0.0, 1.0, 1.0, ""},
    };

    /// Declares every parameter of `plugin` (any plugin class with ZT Subra's parameter count)
    /// from the table.
    template <class Plugin>
    static void DefineAll(Plugin& plugin)
    {
        for (int i = 0; i < kNumParams; ++i)
            plugin.GetParam(i)->Define(kTable[i]);
    }
};
