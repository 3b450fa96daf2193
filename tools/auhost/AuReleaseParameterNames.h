// SPDX-License-Identifier: MIT
#pragma once

#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

/// Releases what a parameter description hands the host: with CFNameRelease set the host owns
/// the name string and, for a custom unit, the unit's name. A unit that keeps no reference of
/// its own shows up as an over-release.
inline void AuReleaseParameterNames(const AudioUnitParameterInfo& info)
{
    if (!(info.flags & kAudioUnitParameterFlag_CFNameRelease))
        return;
    if (info.cfNameString)
        CFRelease(info.cfNameString);
    if (info.unit == kAudioUnitParameterUnit_CustomUnit && info.unitName)
        CFRelease(info.unitName);
}
