// SPDX-License-Identifier: MIT
#pragma once

#include <CoreAudio/CoreAudioTypes.h>

#include <cstddef>

/// The buffers of a buffer list, reached through the list's address: the record declares one
/// buffer and holds mNumberBuffers of them.
inline AudioBuffer* AuHostBuffers(AudioBufferList* list)
{
    return reinterpret_cast<AudioBuffer*>(reinterpret_cast<char*>(list) +
                                          offsetof(AudioBufferList, mBuffers));
}
