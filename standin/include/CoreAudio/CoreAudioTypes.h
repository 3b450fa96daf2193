// SPDX-License-Identifier: MIT
// Audio data records shared by every audio interface: time stamps, buffers, stream formats.
#pragma once

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

struct SMPTETime
{
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};
typedef struct SMPTETime SMPTETime;

// mFlags says which of the time fields hold meaningful values, using the Valid bits below.
struct AudioTimeStamp
{
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};
typedef struct AudioTimeStamp AudioTimeStamp;

enum
{
    // One bit per time field; for example, flags 0x3 (1 | 2) mean that only the sample time and
    // host time are valid.
    kAudioTimeStampSampleTimeValid = 1U << 0,
    kAudioTimeStampHostTimeValid = 1U << 1,
    kAudioTimeStampRateScalarValid = 1U << 2,
    kAudioTimeStampWordClockTimeValid = 1U << 3,
    kAudioTimeStampSMPTETimeValid = 1U << 4,
};

struct AudioBuffer
{
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};
typedef struct AudioBuffer AudioBuffer;

/// A variable-length record: mNumberBuffers entries follow, the first one declared here.
struct AudioBufferList
{
    UInt32 mNumberBuffers;
    // Declared with one entry, so a list of n buffers needs sizeof(AudioBufferList) + (n - 1) *
    // sizeof(AudioBuffer) bytes; for n = 2 that is one extra AudioBuffer.
    AudioBuffer mBuffers[1];
};
typedef struct AudioBufferList AudioBufferList;

typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

// For packed, interleaved linear PCM, mBytesPerFrame is mChannelsPerFrame * mBitsPerChannel / 8;
// stereo 32-bit float gives 2 * 32 / 8 = 8 bytes.
struct AudioStreamBasicDescription
{
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};
typedef struct AudioStreamBasicDescription AudioStreamBasicDescription;

enum
{
    kAudioFormatLinearPCM = 0x6C70636D, // 'lpcm'
};

enum
{
    kAudioFormatFlagIsFloat = 1U << 0,
    kAudioFormatFlagIsBigEndian = 1U << 1,
    kAudioFormatFlagIsSignedInteger = 1U << 2,
    kAudioFormatFlagIsPacked = 1U << 3,
    kAudioFormatFlagIsAlignedHigh = 1U << 4,
    // With this flag, each channel sits in its own AudioBuffer of an AudioBufferList instead of
    // being interleaved in one.
    kAudioFormatFlagIsNonInterleaved = 1U << 5,
    kAudioFormatFlagIsNonMixable = 1U << 6,
    // These aliases have the same values as the general flags above, so either name sets the same
    // bit.
    kLinearPCMFormatFlagIsFloat = kAudioFormatFlagIsFloat,
    kLinearPCMFormatFlagIsPacked = kAudioFormatFlagIsPacked,
    kLinearPCMFormatFlagIsNonInterleaved = kAudioFormatFlagIsNonInterleaved,
};

typedef UInt32 AudioChannelLayoutTag;
enum
{
    // The high 16 bits hold 100 or 101 and the low 16 bits the channel count; Mono is 0x00640001
    // and Stereo is 0x00650002.
    kAudioChannelLayoutTag_Mono = (100U << 16) | 1,
    kAudioChannelLayoutTag_Stereo = (101U << 16) | 2,
    kAudioChannelLayoutTag_Unknown = 0xFFFF0000,
};

#ifdef __cplusplus
}
#endif
