// SPDX-License-Identifier: MIT
#pragma once

#include "Lv2PortLayout.h"

#include <string>
#include <vector>

class IAudioPlugin;

/// One LV2 plugin of the bundle: a channel configuration of the plugin, with its own URI and
/// name. A plugin that accepts mono and stereo becomes two LV2 plugins in one bundle.
struct Lv2Variant
{
    std::string uri;
    std::string name;
    /// "mono", "stereo" or "<in>in<out>out": the URI's last segment.
    std::string suffix;
    Lv2PortLayout ports;
};

/// The variants of a plugin: one per channel configuration without side-chain inputs, in the
/// order the plugin declares them. URIs are uriBase + ":" + suffix. Main thread only.
std::vector<Lv2Variant> Lv2Variants(const IAudioPlugin& plugin, const std::string& uriBase);

/// Key under which the state chunk is saved: uriBase + "#state".
std::string Lv2StateKey(const std::string& uriBase);
