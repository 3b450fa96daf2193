// SPDX-License-Identifier: MIT
// File URLs, bundles (Info.plist, executable loading, resources) and the run-loop handles.
#include "CfObject.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <link.h>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace standin;

// A file URL holds only a path, with trailing slashes removed by the creators below; equality
// compares the path strings, so "/a/b" and "/a/./b" are different URLs.
struct __CFURL : CfObject
{
    explicit __CFURL(std::string p) : CfObject(kCfTypeUrl), path(std::move(p)) {}
    bool Equals(const CfObject& other) const override
    {
        return path == static_cast<const __CFURL&>(other).path;
    }
    std::string Describe() const override { return "file://" + path; }
    std::string path;
};

struct __CFBundle : CfObject
{
    __CFBundle() : CfObject(kCfTypeBundle) {}
    ~__CFBundle() override;
    std::string path;
    // Owned reference, released by the destructor. Every creator shown here sets it to a
    // dictionary, because CFBundleCreate refuses a bundle without one and the main bundle gets an
    // empty one.
    CFDictionaryRef info = nullptr;
    /// Loaded executables stay mapped until unloaded explicitly, as on the platform.
    void* handle = nullptr;
};

// Immortal, so CFRetain and CFRelease never change its count and it is never deleted.
struct __CFRunLoop : CfObject
{
    __CFRunLoop() : CfObject(kCfTypeRunLoop) { immortal = true; }
};

namespace
{

// Guards LiveBundles; both are function-local statics, built on first use.
std::mutex& BundleLock()
{
    static std::mutex m;
    return m;
}

/// Bundles alive in this process, for look-up by identifier or path.
std::vector<__CFBundle*>& LiveBundles()
{
    // Holds raw pointers, not references: entries are added by CFBundleCreate and removed by the
    // bundle's destructor.
    static std::vector<__CFBundle*> bundles;
    return bundles;
}

const std::string& UrlPath(CFURLRef url)
{
    // Aborts on anything that is not a URL.
    return static_cast<const __CFURL*>(CfCheckType(url, kCfTypeUrl, "CFURL"))->path;
}

__CFBundle* BundleOf(CFBundleRef bundle, const char* fn)
{
    // The const_cast lets callers change handle through a CFBundleRef.
    return const_cast<__CFBundle*>(
        static_cast<const __CFBundle*>(CfCheckType(bundle, kCfTypeBundle, fn)));
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // True for any path that stat can reach, directories included.
    return ::stat(path.c_str(), &st) == 0;
}

std::string StripTrailingSlash(std::string p)
{
    // The size check keeps a lone "/" as the root; for example "/a/b//" becomes "/a/b".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Returns an owned dictionary, or null when the file cannot be opened, does not parse or is not a
// dictionary; a plist of another type is released before returning.
CFDictionaryRef ReadInfoPlist(const std::string& bundlePath)
{
    std::ifstream in(bundlePath + "/Contents/Info.plist", std::ios::binary);
    if (!in)
        return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    CFTypeRef plist = CfParseXmlPlist(ss.str());
    if (plist && CFGetTypeID(plist) != kCfTypeDictionary)
    {
        CFRelease(plist);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(plist);
}

// Builds "<bundle>/Contents/MacOS/<CFBundleExecutable>"; for example, bundle "/x/A.component" with
// executable "A" gives "/x/A.component/Contents/MacOS/A". The result is empty when there is no
// info or the key is not a string.
std::string ExecutablePath(const __CFBundle* b)
{
    if (!b->info)
        return {};
    auto name = static_cast<CFStringRef>(CFDictionaryGetValue(b->info, kCFBundleExecutableKey));
    if (!name || CFGetTypeID(name) != kCfTypeString)
        return {};
    return b->path + "/Contents/MacOS/" + CfText(name);
}

/// The ELF machine of this program, EM_NONE where not known (the loader then judges alone).
#if defined(__x86_64__)
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kMachine = EM_ARM;
#else
constexpr unsigned kMachine = EM_NONE;
#endif

/// Empty when the shared object at path lies whole within its file, else why not. The dynamic
/// loader maps every loadable segment from the file; a segment reaching past a truncated
/// file's end is mapped all the same and faults (SIGBUS) when touched. A file for another
/// machine is named as such (the loader only says it found no such file); files that are not
/// ELF of this program's class are left to the loader, which names what is wrong with them.
std::string TruncationProblem(const std::string& path)
{
    // A file that cannot be opened yields no problem here, so it goes on to dlopen.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {}; // the loader reports the missing or unreadable file
    struct stat st
    {
    };
    std::string problem;
    ElfW(Ehdr) header{};
    // pread runs only when fstat succeeded; otherwise got is -1, sameClass is false and the zeroed
    // stat is never judged.
    const ssize_t got = ::fstat(fd, &st) == 0 ? ::pread(fd, &header, sizeof header, 0) : -1;
    // True only for a full header with the ELF magic and the word size of this program: 64-bit
    // class for 8-byte pointers, 32-bit class otherwise.
    const bool sameClass =
        got == static_cast<ssize_t>(sizeof header) &&
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32);
    const auto size = static_cast<unsigned long long>(st.st_size);
    auto describe = [&](const char* what, unsigned long long end) {
        return "the file is truncated: " + std::string(what) + " ends at byte " +
               std::to_string(end) + " of a file of " + std::to_string(size) + " bytes";
    };
    // The machine is checked before any segment, so a foreign file is named as such even when it
    // is also short.
    if (sameClass && kMachine != EM_NONE && header.e_machine != kMachine)
        problem = "the file is built for another machine (ELF machine " +
                  std::to_string(header.e_machine) + ", this one is " + std::to_string(kMachine) +
                  ")";
    else if (sameClass && header.e_phentsize == sizeof(ElfW(Phdr)))
    {
        // Summed in 64 bits so a large offset cannot wrap. For example, with e_phoff 64, nine
        // 56-byte headers and a 500-byte file, tableEnd is 568, so the table is reported as
        // truncated.
        const unsigned long long tableEnd =
            static_cast<unsigned long long>(header.e_phoff) +
            static_cast<unsigned long long>(header.e_phnum) * sizeof(ElfW(Phdr));
        if (tableEnd > size)
            problem = describe("the program header table", tableEnd);
        // Stops at the first problem found, so only one segment is ever named.
        for (unsigned i = 0; problem.empty() && i < header.e_phnum; ++i)
        {
            ElfW(Phdr) segment{};
            // A short read of a header counts as a truncated table.
            if (::pread(fd, &segment, sizeof segment,
                        static_cast<off_t>(header.e_phoff + i * sizeof segment)) !=
                static_cast<ssize_t>(sizeof segment))
                problem = describe("the program header table", tableEnd);
            else if (segment.p_type == PT_LOAD)
            {
                // Only p_filesz is counted, since bytes past it up to p_memsz are not taken from
                // the file.
                const unsigned long long end = static_cast<unsigned long long>(segment.p_offset) +
                                               static_cast<unsigned long long>(segment.p_filesz);
                if (end > size)
                    problem = describe(("loadable segment " + std::to_string(i)).c_str(), end);
            }
        }
    }
    ::close(fd);
    return problem;
}

/// Loads the executable; on failure the reason.
bool LoadExecutable(__CFBundle* b, std::string& why)
{
    // Already loaded: no second dlopen, so the handle's reference count is not raised.
    if (b->handle)
        return true;
    std::string exe = ExecutablePath(b);
    if (exe.empty())
    {
        why = "Info.plist names no CFBundleExecutable";
        return false;
    }
    // Checked before dlopen, so a truncated or foreign file is refused with a reason and never
    // mapped.
    why = TruncationProblem(exe);
    if (!why.empty())
    {
        why = exe + ": " + why;
        return false;
    }
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than on first
    // call; RTLD_LOCAL keeps the plug-in's symbols out of the global scope used by later loads.
    b->handle = ::dlopen(exe.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!b->handle)
    {
        const char* error = ::dlerror();
        // dlerror can return null, so a fallback reason is built from the path.
        why = error ? error : exe + ": the dynamic loader refused it";
    }
    return b->handle != nullptr;
}

} // namespace

// Leaves the lookup list under the lock, so CFBundleCreate and identifier lookups no longer find
// it; the info is released afterwards, outside the lock.
__CFBundle::~__CFBundle()
{
    {
        std::lock_guard<std::mutex> guard(BundleLock());
        auto& live = LiveBundles();
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i] == this)
            {
                live.erase(live.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
    }
    if (info)
        CFRelease(info);
}

extern "C" {

const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

CFTypeID CFURLGetTypeID(void)
{
    return kCfTypeUrl;
}

// The path style and directory flag are ignored; a non-string path aborts.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle,
                                       Boolean)
{
    CfCheckType(filePath, kCfTypeString, "CFURLCreateWithFileSystemPath");
    return new __CFURL(StripTrailingSlash(CfText(filePath)));
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean)
{
    // A null buffer or negative length yields null; otherwise exactly bufLen bytes are taken,
    // without stopping at a NUL.
    if (!buffer || bufLen < 0)
        return nullptr;
    return new __CFURL(StripTrailingSlash(
        std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen))));
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                               CFStringRef pathComponent, Boolean)
{
    // Joined with one "/", then stripped: "/a" plus "b" gives "/a/b", and an empty component gives
    // "/a/", which becomes "/a" again.
    return new __CFURL(StripTrailingSlash(UrlPath(url) + "/" + CfText(pathComponent)));
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle)
{
    return CfMakeString(UrlPath(url));
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    const std::string& p = UrlPath(url);
    // Needs room for the terminating NUL: path "/a/b" needs maxBufLen of at least 5, else false
    // and nothing is written.
    if (!buffer || maxBufLen < static_cast<CFIndex>(p.size()) + 1)
        return false;
    std::memcpy(buffer, p.c_str(), p.size() + 1);
    return true;
}

CFTypeID CFBundleGetTypeID(void)
{
    return kCfTypeBundle;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    // A bundle already alive at exactly this path string is returned with one more retain instead
    // of being read again.
    std::string path = UrlPath(bundleURL);
    {
        std::lock_guard<std::mutex> guard(BundleLock());
        for (__CFBundle* b : LiveBundles())
            if (b->path == path)
                return static_cast<CFBundleRef>(const_cast<void*>(CFRetain(b)));
    }
    CFDictionaryRef info = ReadInfoPlist(path);
    // A directory without a readable dictionary Info.plist gives no bundle.
    if (!info)
        return nullptr;
    auto* b = new __CFBundle;
    b->path = path;
    b->info = info;
    std::lock_guard<std::mutex> guard(BundleLock());
    LiveBundles().push_back(b);
    return b;
}

CFBundleRef CFBundleGetMainBundle(void)
{
    // Built once, on the first call; immortal, and never put in LiveBundles, so an identifier
    // lookup cannot return it.
    static __CFBundle* main = [] {
        char exe[4096];
        ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        // readlink does not NUL-terminate, so only its n bytes are used; on failure the path stays
        // empty, and find_last_of then yields npos, which keeps it empty.
        std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
        path = path.substr(0, path.find_last_of('/'));
        // A program inside X.app/Contents/MacOS belongs to X.app; any other has an empty
        // description and so no identifier.
        const std::string macos = "/Contents/MacOS";
        if (path.size() > macos.size() &&
            path.compare(path.size() - macos.size(), macos.size(), macos) == 0)
            path.resize(path.size() - macos.size());
        auto* b = new __CFBundle;
        b->immortal = true;
        b->path = path;
        b->info = ReadInfoPlist(path);
        // An empty dictionary, so info is never null and key lookups just find nothing.
        if (!b->info)
            b->info =
                CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
        return b;
    }();
    return main;
}

// Linear scan under the lock; the first bundle whose identifier is an equal string wins, and it is
// returned without a retain.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
{
    CfCheckType(bundleID, kCfTypeString, "CFBundleGetBundleWithIdentifier");
    std::lock_guard<std::mutex> guard(BundleLock());
    for (__CFBundle* b : LiveBundles())
    {
        CFTypeRef id = CFDictionaryGetValue(b->info, kCFBundleIdentifierKey);
        if (id && CFGetTypeID(id) == kCfTypeString && CFEqual(id, bundleID))
            return b;
    }
    return nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    CFTypeRef id = CFDictionaryGetValue(BundleOf(bundle, "CFBundleGetIdentifier")->info,
                                        kCFBundleIdentifierKey);
    // Null when the key is missing or its value is not a string.
    return id && CFGetTypeID(id) == kCfTypeString ? static_cast<CFStringRef>(id) : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
{
    return BundleOf(bundle, "CFBundleGetInfoDictionary")->info;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
    return CFDictionaryGetValue(BundleOf(bundle, "CFBundleGetValueForInfoDictionaryKey")->info,
                                key);
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    return new __CFURL(BundleOf(bundle, "CFBundleCopyBundleURL")->path);
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
    // The directory is not checked for existence.
    return new __CFURL(BundleOf(bundle, "CFBundleCopyResourcesDirectoryURL")->path +
                       "/Contents/Resources");
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    std::string exe = ExecutablePath(BundleOf(bundle, "CFBundleCopyExecutableURL"));
    return exe.empty() ? nullptr : new __CFURL(exe);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName)
{
    // Builds "<bundle>/Contents/Resources/[sub/]name[.type]"; for example, name "Icon" with type
    // "png" gives ".../Resources/Icon.png". Null is returned when no such file exists.
    std::string p = BundleOf(bundle, "CFBundleCopyResourceURL")->path + "/Contents/Resources/";
    if (subDirName)
        p += CfText(subDirName) + "/";
    p += CfText(resourceName);
    if (resourceType && !CfText(resourceType).empty())
        p += "." + CfText(resourceType);
    return FileExists(p) ? new __CFURL(p) : nullptr;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    std::string why;
    return LoadExecutable(BundleOf(bundle, "CFBundleLoadExecutable"), why);
}

Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef* error)
{
    std::string why;
    if (LoadExecutable(BundleOf(bundle, "CFBundleLoadExecutableAndReturnError"), why))
        return true;
    if (error)
        *error = CfMakeError(0, why);
    return false;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
    return BundleOf(bundle, "CFBundleIsExecutableLoaded")->handle != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle)
{
    __CFBundle* b = BundleOf(bundle, "CFBundleUnloadExecutable");
    if (b->handle)
        ::dlclose(b->handle);
    // Cleared even when nothing was loaded, so a later load starts fresh.
    b->handle = nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    __CFBundle* b = BundleOf(bundle, "CFBundleGetFunctionPointerForName");
    // Loads on demand; returns null if that fails or dlsym finds no such symbol.
    if (!CFBundleLoadExecutable(bundle))
        return nullptr;
    return ::dlsym(b->handle, CfText(functionName).c_str());
}

CFRunLoopRef CFRunLoopGetCurrent(void)
{
    // Current and main are one immortal loop object.
    return CFRunLoopGetMain();
}

CFRunLoopRef CFRunLoopGetMain(void)
{
    static __CFRunLoop* loop = new __CFRunLoop;
    return loop;
}

} // extern "C"
