// SPDX-License-Identifier: MIT
// Basic Mac OS scalar types, as the platform's C interfaces use them (LP64 layout).
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef unsigned char Boolean;
typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef char* Ptr;
typedef Ptr* Handle;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;
typedef unsigned char Str255[256];

enum
{
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
};

/// A packed release number; on little-endian machines the fields are stored in reverse order so
/// that the record read as a UInt32 is 0xMMmbSSNN.
struct NumVersion
{
    UInt8 nonRelRev;
    UInt8 stage;
    UInt8 minorAndBugRev;
    UInt8 majorRev;
};
typedef struct NumVersion NumVersion;
