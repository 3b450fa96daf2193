// SPDX-License-Identifier: MIT
// State: the class-info dictionary, the state chunk inside it, factory and current presets.
#include "AuInstance.h"

#include "AuCfText.h"
#include "AuPropertyValue.h"

namespace
{
// The number is created with a +1 retain count; put releases it after storing it.
CFNumberRef Int32Number(SInt32 v)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &v);
}
} // namespace

// The caller owns the result. A null value or anything other than a dictionary is released if
// present and reported as kAudioUnitErr_InvalidPropertyValue.
CFDictionaryRef AuInstance::CopyClassInfoDictionary()
{
    CFTypeRef dict = nullptr;
    AuCheck(
        AuGetPropertyValue(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &dict),
        "reading the class info");
    if (!dict || CFGetTypeID(dict) != CFDictionaryGetTypeID())
    {
        if (dict)
            CFRelease(dict);
        throw AuHostError("the class info is not a dictionary", kAudioUnitErr_InvalidPropertyValue);
    }
    return static_cast<CFDictionaryRef>(dict);
}

OSStatus AuInstance::TrySetClassInfoDictionary(CFDictionaryRef dict)
{
    return AuSetPropertyValue(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, dict);
}

AuClassInfo AuInstance::GetClassInfo()
{
    CFDictionaryRef dict = CopyClassInfoDictionary();
    AuClassInfo info;
    // A missing key or a non-number value yields 0; otherwise the value is read as SInt32 and cast
    // to the field's type, so a missing version becomes 0.
    auto number = [&](const char* key, auto* out) {
        CFStringRef k = AuCfString(key);
        CFTypeRef v = CFDictionaryGetValue(dict, k);
        CFRelease(k);
        SInt32 n = 0;
        if (v && CFGetTypeID(v) == CFNumberGetTypeID())
            CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt32Type, &n);
        *out = static_cast<std::remove_pointer_t<decltype(out)>>(n);
    };
    number(kAUPresetVersionKey, &info.version);
    number(kAUPresetTypeKey, &info.type);
    number(kAUPresetSubtypeKey, &info.subtype);
    number(kAUPresetManufacturerKey, &info.manufacturer);
    CFStringRef nameKey = AuCfString(kAUPresetNameKey);
    CFTypeRef name = CFDictionaryGetValue(dict, nameKey);
    CFRelease(nameKey);
    // The name is set only for a CF string; the data is copied out and hasData set only for CF
    // data, so both stay valid after the dictionary is released below.
    if (name && CFGetTypeID(name) == CFStringGetTypeID())
        info.name = AuCfText(static_cast<CFStringRef>(name));
    CFStringRef dataKey = AuCfString(kAUPresetDataKey);
    CFTypeRef data = CFDictionaryGetValue(dict, dataKey);
    CFRelease(dataKey);
    if (data && CFGetTypeID(data) == CFDataGetTypeID())
    {
        auto d = static_cast<CFDataRef>(data);
        info.hasData = true;
        const UInt8* bytes = CFDataGetBytePtr(d);
        info.data.assign(bytes, bytes + CFDataGetLength(d));
    }
    CFRelease(dict);
    return info;
}

OSStatus AuInstance::TrySetClassInfo(const AuClassInfo& info)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The dictionary retains key and value through the CFType callbacks, so put releases both its
    // own references after storing them.
    auto put = [&](const char* key, CFTypeRef value) {
        CFStringRef k = AuCfString(key);
        CFDictionarySetValue(dict, k, value);
        CFRelease(k);
        CFRelease(value);
    };
    put(kAUPresetVersionKey, Int32Number(info.version));
    put(kAUPresetTypeKey, Int32Number(static_cast<SInt32>(info.type)));
    put(kAUPresetSubtypeKey, Int32Number(static_cast<SInt32>(info.subtype)));
    put(kAUPresetManufacturerKey, Int32Number(static_cast<SInt32>(info.manufacturer)));
    put(kAUPresetNameKey, AuCfString(info.name));
    // The data key is written only when hasData is set; otherwise the dictionary carries no data
    // entry at all.
    if (info.hasData)
        put(kAUPresetDataKey, CFDataCreate(kCFAllocatorDefault, info.data.data(),
                                           static_cast<CFIndex>(info.data.size())));
    // The dictionary is released whatever status the unit returns.
    OSStatus status = TrySetClassInfoDictionary(dict);
    CFRelease(dict);
    return status;
}

void AuInstance::SetClassInfo(const AuClassInfo& info)
{
    AuCheck(TrySetClassInfo(info), "restoring the class info");
}

// Empty when the class info has no CF data under the data key.
std::vector<uint8_t> AuInstance::GetStateChunk()
{
    return GetClassInfo().data;
}

// Read, modify, write: version, type, name and the other fields come back unchanged. hasData is
// forced on, so even an empty chunk is written as an empty data entry.
void AuInstance::SetStateChunk(const std::vector<uint8_t>& chunk)
{
    AuClassInfo info = GetClassInfo();
    info.hasData = true;
    info.data = chunk;
    SetClassInfo(info);
}

// A null array gives an empty list. Each element is read as an AUPreset, whose number and copied
// name text are kept; the array is released afterwards.
std::vector<std::pair<SInt32, std::string>> AuInstance::FactoryPresets()
{
    CFArrayRef presets = nullptr;
    AuCheck(AuGetPropertyValue(mUnit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                               &presets),
            "reading the factory presets");
    std::vector<std::pair<SInt32, std::string>> out;
    if (!presets)
        return out;
    for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i)
    {
        auto* p = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        out.emplace_back(p->presetNumber, AuCfText(p->presetName));
    }
    CFRelease(presets);
    return out;
}

// The preset name is released after its text is copied, when the unit returned one.
std::pair<SInt32, std::string> AuInstance::CurrentPreset()
{
    AUPreset p{};
    AuCheck(
        AuGetPropertyValue(mUnit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &p),
        "reading the current preset");
    std::pair<SInt32, std::string> out(p.presetNumber, AuCfText(p.presetName));
    if (p.presetName)
        CFRelease(p.presetName);
    return out;
}

// The preset is chosen by number alone; the name is left null.
OSStatus AuInstance::TrySetCurrentPreset(SInt32 number)
{
    AUPreset p{number, nullptr};
    return AuSetPropertyValue(mUnit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                              p);
}
