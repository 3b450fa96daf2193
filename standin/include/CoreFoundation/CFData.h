// SPDX-License-Identifier: MIT
// Byte strings.
#pragma once

#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFData* CFDataRef;
typedef struct __CFData* CFMutableDataRef;

CFTypeID CFDataGetTypeID(void);
// Builds an immutable object from the first length bytes at bytes.
CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef alloc, CFIndex capacity);
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
// Copies range.length bytes, starting at range.location, into buffer, which must have room for
// them; CFRangeMake(2, 4) copies bytes 2 through 5.
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);

#ifdef __cplusplus
}
#endif
