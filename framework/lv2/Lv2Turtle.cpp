// SPDX-License-Identifier: MIT
#include "Lv2Turtle.h"

#include "IAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace
{
// Every Turtle file starts with the same prefixes, so each writer may use any of them.
const char* const kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                              "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                              "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                              "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                              "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                              "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                              "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Wraps a URI as a Turtle IRI reference, e.g. "urn:a" becomes "<urn:a>".
std::string Iri(const std::string& uri)
{
    return "<" + uri + ">";
}

/// The LV2 unit for a parameter's label, or a unit of its own for labels LV2 does not know.
std::string UnitFor(const std::string& label)
{
    // Labels compare exactly, so "db" or "hz" fall through to a unit of their own.
    static const struct
    {
        const char* label;
        const char* unit;
    } known[] = {{"dB", "units:db"}, {"Hz", "units:hz"}, {"kHz", "units:khz"},
                 {"%", "units:pc"},  {"ms", "units:ms"}, {"s", "units:s"}};
    for (const auto& k : known)
        if (label == k.label)
            return k.unit;
    // An anonymous unit whose render pattern prints the value then the label, e.g. label "st"
    // gives "%f st".
    return "[ a units:Unit ; rdfs:label " + Lv2TurtleString(label) + " ; units:symbol " +
           Lv2TurtleString(label) + " ; units:render " + Lv2TurtleString("%f " + label) + " ]";
}

/// Symbols of the parameters, made unique by appending the index where two names collide.
std::vector<std::string> ParamSymbols(const IAudioPlugin& plugin)
{
    std::vector<std::string> symbols;
    // Reserved up front, because these symbols belong to the latency, enabled and audio ports that
    // share the plugin's symbol space.
    std::set<std::string> taken = {"latency", "enabled", "in",    "out",
                                   "in_l",    "in_r",    "out_l", "out_r"};
    for (int i = 0; i < plugin.NParams(); ++i)
    {
        std::string s = Lv2Symbol(plugin.GetParam(i)->GetName());
        // An empty or taken symbol gets its index, e.g. two parameters named "Gain" at 0 and 3
        // give "Gain" and "Gain_3", and an empty name at 2 gives "_2".
        if (s.empty() || taken.count(s))
            s += "_" + std::to_string(i);
        // Inserting every final symbol makes later collisions see it too.
        taken.insert(s);
        symbols.push_back(s);
    }
    return symbols;
}

void WriteControlPort(std::ostringstream& out, const IParam& p, int index,
                      const std::string& symbol)
{
    const double lo = p.GetMin(), hi = p.GetMax();
    // A default outside the range is legal for the plugin (it means the same as the nearest
    // end), but a host would clamp it anyway; describe the value the host will set.
    const double def = std::min(std::max(p.GetDefault(), lo), hi);
    std::vector<std::string> props;
    // Double parameters get no integer or toggle property; their steps are described below
    // instead.
    switch (p.Type())
    {
    case IParam::ParamType::Bool:
        props = {"lv2:toggled"};
        break;
    case IParam::ParamType::Int:
        props = {"lv2:integer"};
        // An integer 0..1 is a switch: on when it truncates to 1.
        if (lo == 0.0 && hi == 1.0)
            props.push_back("lv2:toggled");
        break;
    case IParam::ParamType::Enum:
        // Enum values are integers, and lv2:enumeration restricts the host to the scale points
        // written below.
        props = {"lv2:integer", "lv2:enumeration"};
        break;
    default:
        break;
    }
    // Parameters the plugin does not automate are marked so that hosts leave them out of
    // automation.
    if (!p.GetCanAutomate())
        props.push_back("pprops:notAutomatic");

    out << "        a lv2:InputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << Lv2TurtleString(symbol) << " ;\n"
        << "        lv2:name " << Lv2TurtleString(p.GetName()) << " ;\n"
        << "        lv2:default " << Lv2TurtleNumber(def) << " ;\n"
        << "        lv2:minimum " << Lv2TurtleNumber(lo) << " ;\n"
        << "        lv2:maximum " << Lv2TurtleNumber(hi);
    // The first property opens the lv2:portProperty list; later ones follow after commas.
    for (size_t k = 0; k < props.size(); ++k)
        out << (k == 0 ? " ;\n        lv2:portProperty " : ", ") << props[k];
    // Counts the values including both ends: range 0..10 with step 0.5 gives floor(20 + 0.5) + 1 =
    // 21 steps; the + 0.5 rounds a quotient that lands just below an integer.
    if (p.Type() == IParam::ParamType::Double && p.GetStep() > 0.0 && hi > lo)
        out << " ;\n        pprops:rangeSteps "
            << static_cast<long>(std::floor((hi - lo) / p.GetStep() + 0.5)) + 1;
    const std::string label = p.GetLabel();
    // An empty label means no unit at all.
    if (!label.empty())
        out << " ;\n        units:unit " << UnitFor(label);
    for (int k = 0; k < p.CountDisplayTexts(); ++k)
    {
        int value = 0;
        // value receives the integer that the display text at position k stands for.
        const char* text = p.GetDisplayTextAt(k, &value);
        out << " ;\n        lv2:scalePoint [ rdfs:label " << Lv2TurtleString(text)
            << " ; rdf:value " << Lv2TurtleNumber(value) << " ]";
    }
}

/// " ;\n    <property> <a>, <b>" for a non-empty list of URIs.
void WriteUriList(std::ostringstream& out, const char* property,
                  const std::vector<std::string>& uris)
{
    // An empty list writes nothing, so callers may call it for every list.
    for (size_t k = 0; k < uris.size(); ++k)
        out << (k == 0 ? std::string(" ;\n    ") + property + " " : std::string(", "))
            << Iri(uris[k]);
}

void WriteAudioPort(std::ostringstream& out, bool input, uint32_t index, int channel, int count)
{
    const char* dir = input ? "in" : "out";
    std::string symbol = dir, name = input ? "In" : "Out";
    // One channel keeps plain "in"/"out"; two get "_l"/"_r"; more are numbered from 1, e.g. the
    // third of four inputs is "in_3" named "In 3".
    if (count == 2)
    {
        symbol += channel == 0 ? "_l" : "_r";
        name += channel == 0 ? " L" : " R";
    }
    else if (count > 2)
    {
        symbol += "_" + std::to_string(channel + 1);
        name += " " + std::to_string(channel + 1);
    }
    out << "        a lv2:AudioPort, " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << Lv2TurtleString(symbol) << " ;\n"
        << "        lv2:name " << Lv2TurtleString(name);
}
} // namespace

std::string Lv2TurtleNumber(double v)
{
    // Turtle decimals cannot express infinity or NaN, so those are written as zero.
    if (!std::isfinite(v))
        return "0.0";
    char text[64];
    // Plain decimals for the numbers a parameter table holds, with as few digits as read back
    // to the same double; an exponent only for the very large and the very small.
    const double magnitude = std::fabs(v);
    // Zero goes through the plain branch and comes out as "0.0".
    if (magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e15))
    {
        // Tries more decimals until strtod reads the text back to v, e.g. 0.25 stops at "0.25" and
        // 2 at "2.0"; starting at one decimal always gives a point. After 24 decimals the last
        // attempt is kept.
        for (int decimals = 1; decimals <= 24; ++decimals)
        {
            std::snprintf(text, sizeof text, "%.*f", decimals, v);
            if (std::strtod(text, nullptr) == v)
                break;
        }
        return text;
    }
    // Seventeen digits after the point are enough to read back to the same double, and the
    // exponent keeps it a valid decimal.
    std::snprintf(text, sizeof text, "%.17e", v);
    return text;
}

std::string Lv2TurtleString(const std::string& text)
{
    std::string s = "\"";
    for (char c : text)
    {
        // Quote and backslash get a backslash before them, e.g. a"b becomes "a\"b"; a newline is
        // written as the two characters \n.
        if (c == '"' || c == '\\')
            s += '\\';
        if (c == '\n')
        {
            s += "\\n";
            continue;
        }
        s += c;
    }
    return s + "\"";
}

std::string Lv2Symbol(const std::string& name)
{
    std::string s;
    for (char c : name)
    {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Each byte that is not an ASCII letter or digit becomes an underscore, so "Gain (dB)"
        // becomes "Gain__dB_" and each byte of a multi-byte character becomes one underscore.
        s += alnum ? c : '_';
    }
    // A leading digit gets an underscore before it, e.g. "2nd" becomes "_2nd"; an empty name stays
    // empty.
    if (!s.empty() && s[0] >= '0' && s[0] <= '9')
        s.insert(0, "_");
    return s;
}

std::string Lv2PresetUri(const Lv2Variant& variant, int presetIndex)
{
    // Preset indices start at 0 but the URIs count from 1, so preset 0 of a variant is
    // "<uri>#preset1".
    return variant.uri + "#preset" + std::to_string(presetIndex + 1);
}

std::string Lv2ManifestTtl(const IAudioPlugin& plugin, const std::vector<Lv2Variant>& variants,
                           const Lv2BundleFiles& files)
{
    std::ostringstream out;
    out << kPrefixes;
    for (const Lv2Variant& v : variants)
        out << Iri(v.uri) << "\n    a lv2:Plugin ;\n    lv2:binary " << Iri(files.binary)
            << " ;\n    rdfs:seeAlso " << Iri(files.pluginTtl) << " .\n\n";
    // Each preset is listed once per variant under the same Lv2PresetUri that Lv2PresetsTtl uses,
    // so the manifest and the presets file name the same resources.
    for (const Lv2Variant& v : variants)
        for (int i = 0; i < plugin.NPresets(); ++i)
            if (plugin.IsPresetInitialized(i))
                out << Iri(Lv2PresetUri(v, i)) << "\n    a pset:Preset ;\n    lv2:appliesTo "
                    << Iri(v.uri) << " ;\n    rdfs:seeAlso " << Iri(files.presetsTtl) << " .\n\n";
    // Each UI's features are described in the plugin file, which is why seeAlso points there.
    for (const Lv2UiEntry& u : files.uis)
        out << Iri(u.uri) << "\n    a " << Iri(u.uiClass) << " ;\n    ui:binary " << Iri(u.binary)
            << " ;\n    rdfs:seeAlso " << Iri(files.pluginTtl) << " .\n\n";
    return out.str();
}

std::string Lv2PluginTtl(const IAudioPlugin& plugin, const std::vector<Lv2Variant>& variants,
                         const Lv2BundleFiles& files, const std::string& uriBase)
{
    const int decimal = plugin.GetPluginVersion(true);
    // The decimal version packs two digits each for minor and revision, e.g. 10203 gives 1.2.3.
    const int major = decimal / 10000, minor = decimal / 100 % 100, revision = decimal % 100;
    // Computed once so that every variant, and the presets file, use the same symbols.
    const std::vector<std::string> symbols = ParamSymbols(plugin);

    std::ostringstream out;
    out << kPrefixes;
    out << Iri(Lv2StateKey(uriBase)) << "\n    a lv2:Parameter ;\n    rdfs:label "
        << Lv2TurtleString(std::string(plugin.GetPluginName()) + " state") << " ;\n"
        << "    rdfs:range atom:Chunk .\n\n";
    for (const Lv2Variant& v : variants)
    {
        out << Iri(v.uri) << "\n    a lv2:Plugin";
        if (!files.pluginClass.empty())
            out << ", lv2:" << files.pluginClass;
        out << " ;\n    doap:name " << Lv2TurtleString(v.name) << " ;\n"
            << "    doap:maintainer [ foaf:name " << Lv2TurtleString(plugin.GetMakerName())
            << " ] ;\n"
            << "    doap:release [ doap:revision "
            << Lv2TurtleString(std::to_string(major) + "." + std::to_string(minor) + "." +
                               std::to_string(revision))
            << " ] ;\n"
            << "    lv2:minorVersion " << minor << " ;\n    lv2:microVersion " << revision << " ;\n"
            << "    lv2:optionalFeature urid:map, opts:options ;\n"
            << "    opts:supportedOption bufsz:maxBlockLength, bufsz:nominalBlockLength ;\n"
            << "    lv2:extensionData state:interface";
        for (const Lv2UiEntry& u : files.uis)
            out << " ;\n    ui:ui " << Iri(u.uri);
        for (int i = 0; i < v.ports.nParams; ++i)
        {
            // The first control port opens the port list; each later one closes the previous port
            // first.
            out << (i == 0 ? " ;\n    lv2:port [\n" : " ] , [\n");
            WriteControlPort(out, *plugin.GetParam(i), i, symbols[static_cast<size_t>(i)]);
        }
        // Either opens the list when there are no parameters or closes the last control port; the
        // latency port always follows.
        out << (v.ports.nParams == 0 ? " ;\n    lv2:port [\n" : "\n    ] , [\n");
        out << "        a lv2:OutputPort, lv2:ControlPort ;\n"
            << "        lv2:index " << v.ports.LatencyPort() << " ;\n"
            << "        lv2:symbol \"latency\" ;\n"
            << "        lv2:name \"Latency\" ;\n"
            << "        lv2:minimum 0 ;\n"
            << "        lv2:maximum " << (1 << 20) << " ;\n"
            << "        lv2:portProperty lv2:reportsLatency, lv2:integer, pprops:notOnGUI ;\n"
            << "        units:unit units:frame\n"
            << "    ] , [\n"
            << "        a lv2:InputPort, lv2:ControlPort ;\n"
            << "        lv2:index " << v.ports.EnabledPort() << " ;\n"
            << "        lv2:symbol \"enabled\" ;\n"
            << "        lv2:name \"Enabled\" ;\n"
            << "        lv2:default 1 ;\n"
            << "        lv2:minimum 0 ;\n"
            << "        lv2:maximum 1 ;\n"
            << "        lv2:designation lv2:enabled ;\n"
            << "        lv2:portProperty lv2:toggled, lv2:integer, pprops:notOnGUI";
        for (int c = 0; c < v.ports.nIn; ++c)
        {
            out << "\n    ] , [\n";
            // Indices come from the variant's layout, so they match the ports the binding
            // connects.
            WriteAudioPort(out, true, v.ports.FirstAudioIn() + static_cast<uint32_t>(c), c,
                           v.ports.nIn);
        }
        for (int c = 0; c < v.ports.nOut; ++c)
        {
            out << "\n    ] , [\n";
            WriteAudioPort(out, false, v.ports.FirstAudioOut() + static_cast<uint32_t>(c), c,
                           v.ports.nOut);
        }
        // Closes the last port and ends the plugin's statement.
        out << "\n    ] .\n\n";
    }
    for (const Lv2UiEntry& u : files.uis)
    {
        // A UI with nothing to add is skipped, since the manifest already gives its class and
        // binary.
        if (u.requiredFeatures.empty() && u.optionalFeatures.empty() && u.extensionData.empty())
            continue;
        out << Iri(u.uri) << "\n    a " << Iri(u.uiClass);
        WriteUriList(out, "lv2:requiredFeature", u.requiredFeatures);
        WriteUriList(out, "lv2:optionalFeature", u.optionalFeatures);
        WriteUriList(out, "lv2:extensionData", u.extensionData);
        out << " .\n\n";
    }
    return out.str();
}

std::string Lv2PresetsTtl(IAudioPlugin& plugin, const std::vector<Lv2Variant>& variants)
{
    const std::vector<std::string> symbols = ParamSymbols(plugin);
    std::ostringstream out;
    out << kPrefixes;
    for (int i = 0; i < plugin.NPresets(); ++i)
    {
        // The preset is restored on the plugin so its parameter values can be read below; presets
        // that fail to restore are left out.
        if (!plugin.IsPresetInitialized(i) || !plugin.RestorePreset(i))
            continue;
        for (const Lv2Variant& v : variants)
        {
            out << Iri(Lv2PresetUri(v, i)) << "\n    a pset:Preset ;\n    lv2:appliesTo "
                << Iri(v.uri) << " ;\n    rdfs:label " << Lv2TurtleString(plugin.GetPresetName(i));
            // Every parameter is written by symbol, so a preset sets all control ports, not only
            // the ones it changed.
            for (int k = 0; k < plugin.NParams(); ++k)
                out << (k == 0 ? " ;\n    lv2:port [\n" : "\n    ] , [\n") << "        lv2:symbol "
                    << Lv2TurtleString(symbols[static_cast<size_t>(k)]) << " ;\n"
                    << "        pset:value " << Lv2TurtleNumber(plugin.GetParam(k)->Value());
            // Without parameters there is no port list to close.
            out << (plugin.NParams() > 0 ? "\n    ] .\n\n" : " .\n\n");
        }
    }
    return out.str();
}
