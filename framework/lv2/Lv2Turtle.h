// SPDX-License-Identifier: MIT
#pragma once

#include "Lv2Variant.h"

#include <string>
#include <vector>

class IAudioPlugin;

/// A plugin UI that the bundle carries beside the plugins.
struct Lv2UiEntry
{
    std::string uri;
    /// Full URI of the UI class, e.g. "http://lv2plug.in/ns/extensions/ui#X11UI".
    std::string uiClass;
    /// The UI's shared library, relative to the bundle.
    std::string binary;
    /// Full URIs of the host features the UI cannot work without, those it uses when given,
    /// and the interfaces its extension_data answers for.
    std::vector<std::string> requiredFeatures;
    std::vector<std::string> optionalFeatures;
    std::vector<std::string> extensionData;
};

/// What the bundle holds besides the descriptions: the plugin library, the Turtle file names,
/// the plugins' LV2 class and the UIs.
struct Lv2BundleFiles
{
    std::string binary;
    std::string pluginTtl = "plugin.ttl";
    std::string presetsTtl = "presets.ttl";
    /// Local name in the lv2: namespace, e.g. "SpectralPlugin"; empty for the plain lv2:Plugin.
    std::string pluginClass;
    std::vector<Lv2UiEntry> uis;
};

/// The bundle's manifest.ttl: every plugin with its library and description, every preset and
/// every UI.
std::string Lv2ManifestTtl(const IAudioPlugin& plugin, const std::vector<Lv2Variant>& variants,
                           const Lv2BundleFiles& files);

/// The plugins' description: identity, features, and the ports from the parameter table, the
/// latency and the channel configuration; then the features and interfaces of every UI.
std::string Lv2PluginTtl(const IAudioPlugin& plugin, const std::vector<Lv2Variant>& variants,
                         const Lv2BundleFiles& files, const std::string& uriBase);

/// The plugin's initialised presets as LV2 presets for every variant, with the port values each
/// preset restores. Restores each preset on the plugin to read them. Main thread only.
std::string Lv2PresetsTtl(IAudioPlugin& plugin, const std::vector<Lv2Variant>& variants);

/// URI of preset index of a variant.
std::string Lv2PresetUri(const Lv2Variant& variant, int presetIndex);

/// A number as Turtle writes a decimal: shortest text that reads back to the same double,
/// always with a point or an exponent.
std::string Lv2TurtleNumber(double v);

/// A quoted Turtle string literal.
std::string Lv2TurtleString(const std::string& text);

/// A parameter name turned into a port symbol: letters, digits and underscores, not starting
/// with a digit.
std::string Lv2Symbol(const std::string& name);
