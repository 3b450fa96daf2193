// SPDX-License-Identifier: MIT
// Errors: what went wrong in a call that reports it, as a description for people.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __CFError* CFErrorRef;

CFTypeID CFErrorGetTypeID(void);
/// The error's code (an errno value for system errors, else 0).
CFIndex CFErrorGetCode(CFErrorRef err);
/// A new string with the description; the caller releases it.
CFStringRef CFErrorCopyDescription(CFErrorRef err);

#ifdef __cplusplus
}
#endif
