// SPDX-License-Identifier: MIT
// Bundles: a folder with Contents/Info.plist, an executable under Contents/MacOS and resources.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFError.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __CFBundle* CFBundleRef;

extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFBundleVersionKey;
extern const CFStringRef kCFBundleExecutableKey;
extern const CFStringRef kCFBundleNameKey;

CFTypeID CFBundleGetTypeID(void);
/// Reads the bundle's Info.plist; null when the folder has none that parses.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
/// The running program's bundle, or null when it has none.
CFBundleRef CFBundleGetMainBundle(void);
/// A bundle created in this process whose identifier equals bundleID, or null.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName);
/// Loads the executable the Info.plist names. A file whose loadable parts reach past its end (a
/// truncated copy) is refused before the dynamic loader maps it.
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
/// As CFBundleLoadExecutable; on failure *error (when not null) is set to a new error, which
/// the caller releases, with the loader's reason.
Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef* error);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
void CFBundleUnloadExecutable(CFBundleRef bundle);
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

#ifdef __cplusplus
}
#endif
