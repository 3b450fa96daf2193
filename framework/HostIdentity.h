// SPDX-License-Identifier: MIT
#pragma once

/// Host numbers that identification yields; -1 means not identified yet.
enum HostId
{
    kHostUninit = -1,
    kHostUnknown = 0,
    kHostReaper = 1,
    kHostProTools = 2,
    kHostCubase = 3,
    kHostNuendo = 4,
    kHostSonar = 5,
    kHostVegas = 6,
    kHostFL = 7,
    kHostSamplitude = 8,
    kHostAbletonLive = 9,
    kHostMelodyneStudio = 12,
    kHostVSTScanner = 13,
    kHostAULab = 14,
    kHostForte = 15,
    kHostChainer = 16,
    kHostAudition = 17,
    kHostOrion = 18,
    kHostSAWStudio = 20,
    kHostLogic = 21,
    kHostGarageBand = 22,
    kHostDigitalPerformer = 23,
    kHostStandalone = 24,
    kHostAudioMulch = 25,
    kHostStudioOne = 26,
    kHostVST3TestHost = 27,
    kHostArdour = 28,
    kHostRenoise = 29,
    kHostOpenMPT = 30,
    kHostMixcraft = 31
};

/// Plugin interface kinds.
enum PluginApi
{
    kApiVST2 = 0,
    kApiVST3 = 1,
    kApiAU = 2,
    kApiRTAS = 3,
    kApiAAX = 4,
    kApiStandalone = 5,
    kApiLV2 = 6
};

/// Room in the lower-case copy that the probes search; longer texts are cut before probing.
constexpr int kHostTextSize = 264;

/// The host number for a host's name or bundle identifier: the first probe that the
/// lower-cased text contains decides; nothing found (or null) gives kHostUnknown.
int LookUpHost(const char* hostText);
/// The display name of a host number; "Unknown" for numbers without one.
const char* HostDisplayName(int host);
/// The text of an interface kind; empty text for unknown kinds.
const char* ApiName(int api);
