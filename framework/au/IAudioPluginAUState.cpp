// SPDX-License-Identifier: MIT
// Parameter descriptions, the class-info dictionary in both directions, and factory presets.
#include "IAudioPluginAU.h"

#include "CopyText.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace
{

CFStringRef NewString(const char* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

/// The value of key when it is an object of the given type, else null.
CFTypeRef TypedValue(CFDictionaryRef dict, const char* key, CFTypeID type)
{
    CFStringRef k = NewString(key);
    CFTypeRef v = CFDictionaryGetValue(dict, k);
    CFRelease(k);
    return v && CFGetTypeID(v) == type ? v : nullptr;
}

bool HasKey(CFDictionaryRef dict, const char* key)
{
    CFStringRef k = NewString(key);
    bool has = CFDictionaryContainsKey(dict, k);
    CFRelease(k);
    return has;
}

void PutNumber(CFMutableDictionaryRef dict, const char* key, SInt32 value)
{
    CFStringRef k = NewString(key);
    CFNumberRef n = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
    CFDictionarySetValue(dict, k, n);
    CFRelease(n);
    CFRelease(k);
}

/// A factory preset as the array holds it: the record the host reads, and a count of the
/// array's references, so that the record lives exactly as long as the array needs it.
struct CountedPreset
{
    AUPreset preset; // first, so that a pointer to the record is a pointer to the preset
    std::atomic<int> refCount;
};

const void* RetainPreset(CFAllocatorRef, const void* value)
{
    auto* p = static_cast<CountedPreset*>(const_cast<void*>(value));
    p->refCount.fetch_add(1);
    if (p->preset.presetName)
        CFRetain(p->preset.presetName);
    return p;
}

void ReleasePreset(CFAllocatorRef, const void* value)
{
    auto* p = static_cast<CountedPreset*>(const_cast<void*>(value));
    if (p->preset.presetName)
        CFRelease(p->preset.presetName);
    if (p->refCount.fetch_sub(1) == 1)
        delete p;
}

CFStringRef DescribePreset(const void* value)
{
    auto* p = static_cast<const AUPreset*>(value);
    return CFStringCreateWithFormat(kCFAllocatorDefault, nullptr,
                                    CFSTR("AUPreset:\npreset number = %d\npreset name = %@"),
                                    static_cast<int>(p->presetNumber), p->presetName);
}

Boolean EqualPresets(const void* a, const void* b)
{
    auto* x = static_cast<const AUPreset*>(a);
    auto* y = static_cast<const AUPreset*>(b);
    if (x->presetNumber != y->presetNumber)
        return false;
    if (!x->presetName || !y->presetName)
        return x->presetName == y->presetName;
    return CFEqual(x->presetName, y->presetName);
}

const CFArrayCallBacks kPresetArrayCallBacks = {0, RetainPreset, ReleasePreset, DescribePreset,
                                                EqualPresets};

} // namespace

int IAudioPluginAU::ClumpIdFor(const char* group)
{
    for (int i = 0; i < paramGroups.GetSize(); ++i)
        if (std::strcmp(paramGroups.Get(i)->Get(), group) == 0)
            return i + 1;
    paramGroups.Add(new FwString(group));
    return paramGroups.GetSize();
}

CFStringRef IAudioPluginAU::UnitNameFor(const char* label)
{
    for (CFStringRef s : unitNames)
    {
        char text[64] = {};
        if (CFStringGetCString(s, text, sizeof text, kCFStringEncodingUTF8) &&
            std::strcmp(text, label) == 0)
            return s;
    }
    unitNames.push_back(NewString(label));
    return unitNames.back();
}

OSStatus IAudioPluginAU::GetParameterInfo(AudioUnitElement element, AudioUnitParameterInfo* info)
{
    const IParam* p = GetParam(static_cast<int>(element));
    if (!p)
        return kAudioUnitErr_InvalidElement;
    std::memset(info, 0, sizeof *info);
    CopyText(info->name, p->GetName());
    info->cfNameString = NewString(p->GetName());
    switch (p->Type())
    {
    case IParam::ParamType::Int:
    case IParam::ParamType::Enum:
        info->unit = kAudioUnitParameterUnit_Indexed;
        break;
    case IParam::ParamType::Bool:
        info->unit = kAudioUnitParameterUnit_Boolean;
        break;
    default:
        if (p->Type() == IParam::ParamType::Double && p->GetLabel()[0])
        {
            info->unit = kAudioUnitParameterUnit_CustomUnit;
            // CFNameRelease hands the host this reference too: it gets one of its own.
            info->unitName = static_cast<CFStringRef>(CFRetain(UnitNameFor(p->GetLabel())));
        }
        else
            info->unit = kAudioUnitParameterUnit_Generic;
        break;
    }
    info->minValue = static_cast<AudioUnitParameterValue>(p->GetMin());
    info->maxValue = static_cast<AudioUnitParameterValue>(p->GetMax());
    // The current value stands for the default. A plugin may define a default outside its
    // range (it is clamped on the first write); hosts are only told values inside it.
    const double current = p->Value();
    const double shown = current < p->GetMin()   ? p->GetMin()
                         : current > p->GetMax() ? p->GetMax()
                                                 : current;
    info->defaultValue = static_cast<AudioUnitParameterValue>(shown);
    info->flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_HasCFNameString |
                  kAudioUnitParameterFlag_CFNameRelease;
    if (p->GetCanAutomate())
        info->flags |= kAudioUnitParameterFlag_IsWritable;
    if (p->GetIsMeta())
        info->flags |= kAudioUnitParameterFlag_IsElementMeta;
    if (p->GetGroup()[0])
    {
        info->clumpID = static_cast<UInt32>(ClumpIdFor(p->GetGroup()));
        info->flags |= kAudioUnitParameterFlag_HasClump;
    }
    return noErr;
}

OSStatus IAudioPluginAU::GetClassInfo(CFPropertyListRef* outDict)
{
    ComponentDescription d{};
    OSErr err = GetComponentInfo(reinterpret_cast<Component>(componentInstance), &d, nullptr,
                                 nullptr, nullptr);
    if (err != noErr)
        return err;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    PutNumber(dict, kAUPresetVersionKey, GetPluginVersion(false));
    PutNumber(dict, kAUPresetTypeKey, static_cast<SInt32>(d.componentType));
    PutNumber(dict, kAUPresetSubtypeKey, static_cast<SInt32>(d.componentSubType));
    PutNumber(dict, kAUPresetManufacturerKey, static_cast<SInt32>(d.componentManufacturer));
    CFStringRef nameKey = NewString(kAUPresetNameKey);
    CFStringRef name = NewString(GetPresetName(currentPreset));
    CFDictionarySetValue(dict, nameKey, name);
    CFRelease(name);
    CFRelease(nameKey);
    IByteChunk chunk;
    if (WriteState(&chunk))
    {
        CFStringRef dataKey = NewString(kAUPresetDataKey);
        CFDataRef data = CFDataCreate(kCFAllocatorDefault, chunk.GetBytes(), chunk.Size());
        CFDictionarySetValue(dict, dataKey, data);
        CFRelease(data);
        CFRelease(dataKey);
    }
    *outDict = dict;
    return noErr;
}

OSStatus IAudioPluginAU::SetClassInfo(CFPropertyListRef plist)
{
    const OSStatus badValue = kAudioUnitErr_InvalidPropertyValue;
    ComponentDescription d{};
    OSErr err = GetComponentInfo(reinterpret_cast<Component>(componentInstance), &d, nullptr,
                                 nullptr, nullptr);
    if (err != noErr)
        return err;
    if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID())
        return badValue;
    auto dict = static_cast<CFDictionaryRef>(plist);
    for (const char* key : {kAUPresetVersionKey, kAUPresetTypeKey, kAUPresetSubtypeKey,
                            kAUPresetManufacturerKey, kAUPresetNameKey})
        if (!HasKey(dict, key))
            return badValue;
    // Every value must have its type: a dictionary from another program is not trusted.
    const CFTypeID number = CFNumberGetTypeID();
    auto type = static_cast<CFNumberRef>(TypedValue(dict, kAUPresetTypeKey, number));
    auto subtype = static_cast<CFNumberRef>(TypedValue(dict, kAUPresetSubtypeKey, number));
    auto maker = static_cast<CFNumberRef>(TypedValue(dict, kAUPresetManufacturerKey, number));
    auto version = static_cast<CFNumberRef>(TypedValue(dict, kAUPresetVersionKey, number));
    auto name = static_cast<CFStringRef>(TypedValue(dict, kAUPresetNameKey, CFStringGetTypeID()));
    if (!type || !subtype || !maker || !version || !name)
        return badValue;
    // Without state data the dictionary is refused before anything changes (the preset name
    // alone would otherwise restore a preset behind a failed call).
    auto data = static_cast<CFDataRef>(TypedValue(dict, kAUPresetDataKey, CFDataGetTypeID()));
    if (!data)
        return badValue;
    SInt32 t = 0, s = 0, m = 0;
    CFNumberGetValue(type, kCFNumberSInt32Type, &t);
    CFNumberGetValue(subtype, kCFNumberSInt32Type, &s);
    CFNumberGetValue(maker, kCFNumberSInt32Type, &m);
    if (static_cast<OSType>(t) != d.componentType || static_cast<OSType>(s) != d.componentSubType ||
        static_cast<OSType>(m) != d.componentManufacturer)
        return badValue;

    // What the plugin holds now, to put back when the data turns out to be too short: a
    // short chunk would otherwise set the values it holds and zero the first one it lacks.
    IByteChunk previous;
    const bool canRollBack = WriteState(&previous);
    const int32_t previousPreset = currentPreset;

    char presetName[256] = {};
    if (CFStringGetCString(name, presetName, sizeof presetName, kCFStringEncodingUTF8))
        RestorePresetByName(presetName);
    IByteChunk chunk;
    const CFIndex length = CFDataGetLength(data);
    if (length > 0 && length <= INT32_MAX)
        chunk.PutBytes(CFDataGetBytePtr(data), static_cast<int>(length));
    if (ReadState(&chunk, 0) <= 0)
    {
        if (canRollBack)
            ReadState(&previous, 0);
        currentPreset = previousPreset;
        return badValue;
    }
    PushValuesToEditor();
    return noErr;
}

CFArrayRef IAudioPluginAU::CreateFactoryPresets()
{
    const int n = NPresets();
    std::vector<CountedPreset*> records;
    for (int i = 0; i < n; ++i)
    {
        auto* p = new CountedPreset;
        p->preset.presetNumber = i;
        p->preset.presetName = NewString(GetPresetName(i));
        p->refCount = 1;
        records.push_back(p);
    }
    CFArrayRef array = CFArrayCreate(
        kCFAllocatorDefault, const_cast<const void**>(reinterpret_cast<void**>(records.data())), n,
        &kPresetArrayCallBacks);
    // The array took its own references; drop the ones made here.
    for (CountedPreset* p : records)
        ReleasePreset(nullptr, p);
    return array;
}
