// SPDX-License-Identifier: MIT
#include "AuBundle.h"

#include "AuCfText.h"
#include "AuHostError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

/// Status for bundles that cannot be loaded: the Component Manager's "no such component".
constexpr OSStatus kLoadFailed = invalidComponentID;

// Returns null both when the key is missing and when its value has another type, so a wrongly
// typed entry reads like an absent one. The value is not retained: it lives only as long as dict.
template <class T>
T DictValue(CFDictionaryRef dict, const char* key, CFTypeID type)
{
    CFStringRef k = AuCfString(key);
    CFTypeRef v = CFDictionaryGetValue(dict, k);
    CFRelease(k);
    return v && CFGetTypeID(v) == type ? static_cast<T>(v) : nullptr;
}

/// Reads the whole file; empty on success, else why it failed.
std::string ReadWholeFile(const std::string& path, std::string& text)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs the process starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    std::string why;
    char block[4096];
    for (;;)
    {
        const ssize_t n = ::read(fd, block, sizeof block);
        // A read interrupted by a signal is retried instead of being reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            why = std::strerror(errno); // a folder opens, and fails here
        // Zero is end of file and a negative value an error; both end the loop, and why tells them
        // apart.
        if (n <= 0)
            break;
        text.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    return why;
}

/// The description of error, which is released; fallback when there is none.
std::string TakeErrorText(CFErrorRef error, const char* fallback)
{
    // With no error object the fallback is returned; otherwise the description is copied out and
    // both objects are released.
    if (!error)
        return fallback;
    CFStringRef description = CFErrorCopyDescription(error);
    std::string text = AuCfText(description);
    CFRelease(description);
    CFRelease(error);
    return text;
}

std::string DictText(CFDictionaryRef dict, const char* key)
{
    return AuCfText(DictValue<CFStringRef>(dict, key, CFStringGetTypeID()));
}

} // namespace

// The highest byte comes first, so 0x61756678 gives "aufx".
std::string FourCCToString(OSType code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

OSType FourCCFromString(const std::string& text)
{
    // Zero marks wrong-length text; Load treats a zero code as missing.
    if (text.size() != 4)
        return 0;
    OSType code = 0;
    for (char c : text)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}

std::unique_ptr<AuBundle> AuBundle::Load(const std::string& path)
{
    // Every load failure carries the same status.
    auto fail = [&](const std::string& why) { return AuHostError(why, kLoadFailed); };
    if (path.empty())
        throw fail("no bundle path given");
    std::unique_ptr<AuBundle> b(new AuBundle);
    b->mPath = path;
    // Trailing slashes are stripped, but a lone "/" is kept.
    while (b->mPath.size() > 1 && b->mPath.back() == '/')
        b->mPath.pop_back();
    struct stat st
    {
    };
    if (::stat(b->mPath.c_str(), &st) != 0)
        throw fail("cannot open the bundle folder " + path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        throw fail(path + " is not a bundle folder");

    // The description is read here first, so that what is wrong with it can be told: the
    // bundle object only knows whether it could read one.
    const std::string plistPath = b->mPath + "/Contents/Info.plist";
    std::string text;
    // Reading the file directly gives the system's reason for a failure, which the bundle object
    // would not report.
    std::string readError = ReadWholeFile(plistPath, text);
    if (!readError.empty())
        throw fail("cannot read " + plistPath + ": " + readError);
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                  static_cast<CFIndex>(text.size()));
    CFErrorRef parseError = nullptr;
    CFPropertyListRef plist = CFPropertyListCreateWithData(
        kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr, &parseError);
    CFRelease(data);
    if (!plist)
        throw fail(plistPath + " is " + TakeErrorText(parseError, "not a property list"));
    const bool isDictionary = CFGetTypeID(plist) == CFDictionaryGetTypeID();
    // The parsed list only checks the text; it is released here, and the bundle object reads
    // Info.plist again on its own.
    CFRelease(plist);
    if (!isDictionary)
        throw fail(plistPath + " holds no dictionary");

    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(b->mPath.c_str()),
        static_cast<CFIndex>(b->mPath.size()), true);
    b->mBundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (!b->mBundle)
        throw fail("no readable Contents/Info.plist in " + path);
    // An empty identifier results when the bundle declares none.
    b->mIdentifier = AuCfText(CFBundleGetIdentifier(b->mBundle));

    CFDictionaryRef info = CFBundleGetInfoDictionary(b->mBundle);
    auto components = DictValue<CFArrayRef>(info, "AudioComponents", CFArrayGetTypeID());
    // Only the first AudioComponents entry is used.
    if (!components || CFArrayGetCount(components) < 1)
        throw AuHostError("Info.plist of " + path + " describes no AudioComponents", kLoadFailed);
    auto desc = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(components, 0));
    if (CFGetTypeID(desc) != CFDictionaryGetTypeID())
        throw AuHostError("AudioComponents entry of " + path + " is not a dictionary", kLoadFailed);
    // A key that is missing, not a string or not four characters gives 0, which the check below
    // rejects.
    b->mDescription.componentType = FourCCFromString(DictText(desc, "type"));
    b->mDescription.componentSubType = FourCCFromString(DictText(desc, "subtype"));
    b->mDescription.componentManufacturer = FourCCFromString(DictText(desc, "manufacturer"));
    if (!b->mDescription.componentType || !b->mDescription.componentSubType ||
        !b->mDescription.componentManufacturer)
        throw AuHostError("AudioComponents entry of " + path +
                              " lacks a four-character type, subtype or manufacturer",
                          kLoadFailed);
    b->mName = DictText(desc, "name");
    // The version is optional and stays 0 without it; the 64-bit value is cut to 32 bits.
    if (auto version = DictValue<CFNumberRef>(desc, "version", CFNumberGetTypeID()))
    {
        SInt64 v = 0;
        CFNumberGetValue(version, kCFNumberSInt64Type, &v);
        b->mVersion = static_cast<UInt32>(v);
    }
    b->mFactoryName = DictText(desc, "factoryFunction");
    if (b->mFactoryName.empty())
        throw AuHostError("AudioComponents entry of " + path + " names no factoryFunction",
                          kLoadFailed);
    if (!DictValue<CFStringRef>(info, "CFBundleExecutable", CFStringGetTypeID()))
        throw fail("Info.plist of " + path + " names no CFBundleExecutable");
    CFErrorRef loadError = nullptr;
    if (!CFBundleLoadExecutableAndReturnError(b->mBundle, &loadError))
        throw fail("cannot load the executable of " + path + ": " +
                   TakeErrorText(loadError, "the dynamic loader refused it"));
    CFStringRef factoryName = AuCfString(b->mFactoryName);
    auto factory = reinterpret_cast<AudioComponentFactoryFunction>(
        CFBundleGetFunctionPointerForName(b->mBundle, factoryName));
    CFRelease(factoryName);
    if (!factory)
        throw AuHostError("the executable of " + path + " exports no " + b->mFactoryName,
                          kLoadFailed);
    // Every instance is made by the factory, whose interface answers each call: the way a Mac
    // opens the component.
    CFStringRef name = AuCfString(b->mName);
    // A null result means registration failed. If Load throws, the unique_ptr destroys b, and the
    // destructor undoes only what was made.
    b->mComponent = AudioComponentRegister(&b->mDescription, name, b->mVersion, factory);
    CFRelease(name);
    if (!b->mComponent)
        throw AuHostError("cannot register " + b->mName, kLoadFailed);
    return b;
}

AuBundle::~AuBundle()
{
    // Members left null by a failed Load are skipped.
    if (mComponent)
        UnregisterComponent(mComponent);
    // The executable stays loaded: objects it created may still be referenced by the host.
    if (mBundle)
        CFRelease(mBundle);
}
