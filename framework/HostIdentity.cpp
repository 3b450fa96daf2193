// SPDX-License-Identifier: MIT
#include "HostIdentity.h"

#include <cctype>
#include <cstring>

namespace
{
struct HostProbe
{
    const char* probe;
    int host;
};

// Order matters: a text that matches several probes takes the first (a Nuendo build names
// Cubase in its identifier, "live" occurs inside other words).
constexpr HostProbe kProbes[] = {
    {"cubase", kHostCubase},
    {"reaper", kHostReaper},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},
    {"samplitude", kHostSamplitude},
    {"fruity", kHostFL},
    {"live", kHostAbletonLive},
    {"melodyne", kHostMelodyneStudio},
    {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},
    {"garageband", kHostGarageBand},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"sawstudio", kHostSAWStudio},
    {"logic", kHostLogic},
    {"digital", kHostDigitalPerformer},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostStudioOne},
    {"vst3plugintesthost", kHostVST3TestHost},
    {"protools", kHostProTools},
    {"ardour", kHostArdour},
    {"openmpt", kHostOpenMPT},
    {"renoise", kHostRenoise},
    {"standalone", kHostStandalone},
    {"mixcraft", kHostMixcraft},
};

struct HostName
{
    int host;
    const char* name;
};

// Melodyne and Mixcraft have probes but no names here, so HostDisplayName gives them "Unknown";
// Vegas has a name but no probe, so LookUpHost cannot yield it.
constexpr HostName kNames[] = {
    {kHostReaper, "Reaper"},
    {kHostProTools, "ProTools"},
    {kHostCubase, "Cubase"},
    {kHostNuendo, "Nuendo"},
    {kHostSonar, "Sonar"},
    {kHostVegas, "Vegas"},
    {kHostFL, "FLStudio"},
    {kHostSamplitude, "Samplitude"},
    {kHostAbletonLive, "Live"},
    {kHostVSTScanner, "VSTScanner"},
    {kHostAULab, "AULab"},
    {kHostForte, "Forte"},
    {kHostChainer, "Chainer"},
    {kHostAudition, "Audition"},
    {kHostOrion, "Orion"},
    {kHostSAWStudio, "SAWStudio"},
    {kHostLogic, "Logic"},
    {kHostGarageBand, "GarageBand"},
    {kHostDigitalPerformer, "DigitalPerformer"},
    {kHostStandalone, "Standalone"},
    {kHostAudioMulch, "AudioMulch"},
    {kHostStudioOne, "StudioOne"},
    {kHostVST3TestHost, "VST3PluginTestHost"},
    {kHostArdour, "Ardour"},
    {kHostRenoise, "Renoise"},
    {kHostOpenMPT, "OpenMPT"},
};

// Indexed by PluginApi value, so the order has to follow the enum: kApiLV2 = 6 is the seventh
// entry.
constexpr const char* kApiNames[] = {"VST2", "VST3", "AU", "RTAS", "AAX", "Standalone", "LV2"};
} // namespace

int LookUpHost(const char* hostText)
{
    // Holds at most kHostTextSize - 1 characters and the terminator; a probe that starts beyond
    // the cut is not found.
    char lower[kHostTextSize];
    int n = 0;
    if (hostText)
    {
        for (; n < kHostTextSize - 1 && hostText[n] != '\0'; ++n)
            lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(hostText[n])));
    }
    lower[n] = '\0';
    // A plain substring search: "REAPER64" lower-cases to "reaper64" and matches "reaper". An
    // empty or null text matches no probe.
    for (const HostProbe& p : kProbes)
        if (std::strstr(lower, p.probe))
            return p.host;
    return kHostUnknown;
}

const char* HostDisplayName(int host)
{
    // A linear search; kHostUninit and any number without an entry end at "Unknown".
    for (const HostName& h : kNames)
        if (h.host == host)
            return h.name;
    return "Unknown";
}

const char* ApiName(int api)
{
    // Negative kinds and kinds of 7 or more give empty text.
    if (api < 0 || api >= static_cast<int>(sizeof(kApiNames) / sizeof(kApiNames[0])))
        return "";
    return kApiNames[api];
}
