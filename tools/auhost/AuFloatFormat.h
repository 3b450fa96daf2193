// SPDX-License-Identifier: MIT
#pragma once

#include <CoreAudio/CoreAudioTypes.h>

/// The stream format of a host's float buffers: 32-bit float, packed, one buffer per channel.
inline AudioStreamBasicDescription AuFloatFormat(double sampleRate, UInt32 channels)
{
    AudioStreamBasicDescription f{};
    f.mSampleRate = sampleRate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags =
        kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    f.mBytesPerPacket = 4;
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = 4;
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 32;
    return f;
}
