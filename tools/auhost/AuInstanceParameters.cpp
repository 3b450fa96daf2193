// SPDX-License-Identifier: MIT
// Parameters: the list, their descriptions, values and value texts.
#include "AuInstance.h"

#include "AuCfText.h"
#include "AuPropertyValue.h"
#include "AuReleaseParameterNames.h"

#include <cstring>

// Two steps: the property info gives the byte size, then the list is read into a vector of that
// many ids (40 bytes give 10). An empty list skips the second read, and the vector is trimmed to
// the size the read reports.
std::vector<AudioUnitParameterID> AuInstance::ParameterList()
{
    UInt32 size = 0;
    Boolean writable = false;
    AuCheck(AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_ParameterList,
                                     kAudioUnitScope_Global, 0, &size, &writable),
            "sizing the parameter list");
    std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
    if (ids.empty())
        return ids;
    AuCheck(AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                 ids.data(), &size),
            "reading the parameter list");
    ids.resize(size / sizeof(AudioUnitParameterID));
    return ids;
}

// The name comes from the CF string when the flag says so, otherwise from the fixed char array
// bounded by strnlen, so it needs no terminator. The custom unit name is copied only for the
// custom unit. Both names are copied before AuReleaseParameterNames runs. The clump is 0 without
// the HasClump flag.
AuParameterInfo AuInstance::GetParameterInfo(AudioUnitParameterID id)
{
    AudioUnitParameterInfo raw{};
    AuCheck(AuGetPropertyValue(mUnit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id,
                               &raw),
            "reading parameter info of " + std::to_string(id));
    AuParameterInfo info;
    info.id = id;
    if (raw.flags & kAudioUnitParameterFlag_HasCFNameString)
        info.name = AuCfText(raw.cfNameString);
    else
        info.name.assign(raw.name, strnlen(raw.name, sizeof raw.name));
    info.unit = raw.unit;
    if (raw.unit == kAudioUnitParameterUnit_CustomUnit)
        info.unitName = AuCfText(raw.unitName);
    AuReleaseParameterNames(raw);
    info.minValue = raw.minValue;
    info.maxValue = raw.maxValue;
    info.defaultValue = raw.defaultValue;
    info.flags = raw.flags;
    info.clumpID = (raw.flags & kAudioUnitParameterFlag_HasClump) ? raw.clumpID : 0;
    // Value strings are optional: a failed read or a null array leaves valueStrings empty without
    // throwing, and the array is released after its texts are copied.
    CFArrayRef strings = nullptr;
    if (AuGetPropertyValue(mUnit, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global,
                           id, &strings) == noErr &&
        strings)
    {
        for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
            info.valueStrings.push_back(
                AuCfText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
        CFRelease(strings);
    }
    return info;
}

// One GetParameterInfo per listed id, in list order; the first one that throws aborts the whole
// result.
std::vector<AuParameterInfo> AuInstance::GetAllParameterInfo()
{
    std::vector<AuParameterInfo> all;
    for (AudioUnitParameterID id : ParameterList())
        all.push_back(GetParameterInfo(id));
    return all;
}

OSStatus AuInstance::TryGetParameter(AudioUnitParameterID id, float* value)
{
    return AudioUnitGetParameter(mUnit, id, kAudioUnitScope_Global, 0, value);
}

// Global scope, element 0, buffer offset 0 frames.
OSStatus AuInstance::TrySetParameter(AudioUnitParameterID id, float value)
{
    return AudioUnitSetParameter(mUnit, id, kAudioUnitScope_Global, 0, value, 0);
}

float AuInstance::GetParameter(AudioUnitParameterID id)
{
    float v = 0;
    AuCheck(TryGetParameter(id, &v), "reading parameter " + std::to_string(id));
    return v;
}

void AuInstance::SetParameter(AudioUnitParameterID id, float value)
{
    AuCheck(TrySetParameter(id, value), "setting parameter " + std::to_string(id));
}

// inValue points at the local copy of value, which lives for the whole property read; the returned
// CF string is released only when the unit set one.
std::string AuInstance::ParameterValueToString(AudioUnitParameterID id, float value)
{
    AudioUnitParameterStringFromValue q{};
    q.inParamID = id;
    q.inValue = &value;
    AuCheck(AuGetPropertyValue(mUnit, kAudioUnitProperty_ParameterStringFromValue,
                               kAudioUnitScope_Global, 0, &q),
            "formatting a value of parameter " + std::to_string(id));
    std::string text = AuCfText(q.outString);
    if (q.outString)
        CFRelease(q.outString);
    return text;
}
