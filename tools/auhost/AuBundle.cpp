// SPDX-License-Identifier: MIT
#include "AuBundle.h"

#include "AuCfText.h"
#include "AuHostError.h"

namespace
{

/// Status for bundles that cannot be loaded: the Component Manager's "no such component".
constexpr OSStatus kLoadFailed = invalidComponentID;

template <class T>
T DictValue(CFDictionaryRef dict, const char* key, CFTypeID type)
{
    CFStringRef k = AuCfString(key);
    CFTypeRef v = CFDictionaryGetValue(dict, k);
    CFRelease(k);
    return v && CFGetTypeID(v) == type ? static_cast<T>(v) : nullptr;
}

std::string DictText(CFDictionaryRef dict, const char* key)
{
    return AuCfText(DictValue<CFStringRef>(dict, key, CFStringGetTypeID()));
}

} // namespace

std::string FourCCToString(OSType code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

OSType FourCCFromString(const std::string& text)
{
    if (text.size() != 4)
        return 0;
    OSType code = 0;
    for (char c : text)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}

std::unique_ptr<AuBundle> AuBundle::Load(const std::string& path)
{
    std::unique_ptr<AuBundle> b(new AuBundle);
    b->mPath = path;
    while (b->mPath.size() > 1 && b->mPath.back() == '/')
        b->mPath.pop_back();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(b->mPath.c_str()),
        static_cast<CFIndex>(b->mPath.size()), true);
    b->mBundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (!b->mBundle)
        throw AuHostError("no readable Contents/Info.plist in " + path, kLoadFailed);
    b->mIdentifier = AuCfText(CFBundleGetIdentifier(b->mBundle));

    CFDictionaryRef info = CFBundleGetInfoDictionary(b->mBundle);
    auto components = DictValue<CFArrayRef>(info, "AudioComponents", CFArrayGetTypeID());
    if (!components || CFArrayGetCount(components) < 1)
        throw AuHostError("Info.plist of " + path + " describes no AudioComponents", kLoadFailed);
    auto desc = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(components, 0));
    if (CFGetTypeID(desc) != CFDictionaryGetTypeID())
        throw AuHostError("AudioComponents entry of " + path + " is not a dictionary",
                          kLoadFailed);
    b->mDescription.componentType = FourCCFromString(DictText(desc, "type"));
    b->mDescription.componentSubType = FourCCFromString(DictText(desc, "subtype"));
    b->mDescription.componentManufacturer = FourCCFromString(DictText(desc, "manufacturer"));
    if (!b->mDescription.componentType || !b->mDescription.componentSubType ||
        !b->mDescription.componentManufacturer)
        throw AuHostError("AudioComponents entry of " + path +
                              " lacks a four-character type, subtype or manufacturer",
                          kLoadFailed);
    b->mName = DictText(desc, "name");
    if (auto version = DictValue<CFNumberRef>(desc, "version", CFNumberGetTypeID()))
    {
        SInt64 v = 0;
        CFNumberGetValue(version, kCFNumberSInt64Type, &v);
        b->mVersion = static_cast<UInt32>(v);
    }
    b->mEntryName = DictText(desc, "factoryFunction");
    if (b->mEntryName.empty())
        throw AuHostError("AudioComponents entry of " + path + " names no entry function",
                          kLoadFailed);
    if (!CFBundleLoadExecutable(b->mBundle))
        throw AuHostError("cannot load the executable of " + path, kLoadFailed);
    CFStringRef entryName = AuCfString(b->mEntryName);
    auto entry = reinterpret_cast<ComponentRoutineUPP>(
        CFBundleGetFunctionPointerForName(b->mBundle, entryName));
    CFRelease(entryName);
    if (!entry)
        throw AuHostError("the executable of " + path + " exports no " + b->mEntryName,
                          kLoadFailed);
    b->mComponent = RegisterComponent(&b->mDescription, entry, 0, nullptr, nullptr, nullptr);
    if (!b->mComponent)
        throw AuHostError("cannot register " + b->mName, kLoadFailed);
    return b;
}

AuBundle::~AuBundle()
{
    if (mComponent)
        UnregisterComponent(mComponent);
    // The executable stays loaded: objects it created may still be referenced by the host.
    if (mBundle)
        CFRelease(mBundle);
}
