// SPDX-License-Identifier: MIT
#include "Lv2Variant.h"

#include "IAudioPlugin.h"

namespace
{
std::string SuffixFor(int nIn, int nOut)
{
    if (nIn == 1 && nOut == 1)
        return "mono";
    if (nIn == 2 && nOut == 2)
        return "stereo";
    // Any other configuration spells out its counts, e.g. 1 in and 2 out gives "1in2out".
    return std::to_string(nIn) + "in" + std::to_string(nOut) + "out";
}

std::string DisplaySuffix(const std::string& suffix)
{
    if (suffix == "mono")
        return "Mono";
    if (suffix == "stereo")
        return "Stereo";
    return suffix;
}
} // namespace

std::vector<Lv2Variant> Lv2Variants(const IAudioPlugin& plugin, const std::string& uriBase)
{
    std::vector<Lv2Variant> variants;
    for (int i = 0; i < plugin.NChannelIO(); ++i)
    {
        const IAudioPlugin::ChannelIO* io = plugin.GetChannelIO(i);
        // Side-chain configurations and channel counts beyond the plugin's records have no
        // LV2 counterpart here.
        if (!io || io->nSidechain != 0 || io->nIn > plugin.NInChannels() ||
            io->nOut > plugin.NOutChannels() || io->nOut <= 0)
            continue;
        Lv2Variant v;
        v.suffix = SuffixFor(io->nIn, io->nOut);
        // Two configurations with the same counts would get the same URI, so only the first is
        // kept.
        bool repeated = false;
        for (const Lv2Variant& earlier : variants)
            repeated = repeated || earlier.suffix == v.suffix;
        if (repeated)
            continue;
        // E.g. uriBase "urn:x" and stereo give "urn:x:stereo".
        v.uri = uriBase + ":" + v.suffix;
        // E.g. a plugin named "Echo" gives "Echo (Stereo)"; other suffixes appear as they are.
        v.name = std::string(plugin.GetPluginName()) + " (" + DisplaySuffix(v.suffix) + ")";
        // Every variant carries all parameters; only the audio ports differ.
        v.ports.nParams = plugin.NParams();
        v.ports.nIn = io->nIn;
        v.ports.nOut = io->nOut;
        variants.push_back(v);
    }
    return variants;
}

std::string Lv2StateKey(const std::string& uriBase)
{
    return uriBase + "#state";
}
