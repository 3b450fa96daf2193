// SPDX-License-Identifier: MIT
// Property lists: reading the XML form (the form of a bundle's Info.plist).
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFError.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum
{
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200
} CFPropertyListFormat;

enum
{
    kCFPropertyListImmutable = 0,
};

/// Reads a property list; null when data holds none, with *error (when error is not null) set
/// to a new error, which the caller releases, saying where the text stopped making sense.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error);

#ifdef __cplusplus
}
#endif
