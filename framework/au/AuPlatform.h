// SPDX-License-Identifier: MIT
// The one seam between the Audio Unit binding and the platform. The binding includes the
// platform's own headers; on macOS they come from the system frameworks, elsewhere from the
// stand-in, which declares the same names, codes and record layouts. Whatever differs between
// the two lives here.
#pragma once

#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>

#include <cstddef>
#include <cstring>

/// True when the system can host Cocoa views (macOS 10.5 or later). Main thread only.
inline bool AuSystemHasCocoaViews()
{
#if defined(__APPLE__)
    SInt32 version = 0;
    return Gestalt(gestaltSystemVersion, &version) == noErr && version >= 0x1050;
#else
    return true;
#endif
}

/// Slot of argument idx of a component call with n arguments, one long-sized slot each. A
/// 64-bit process passes the instance first and the arguments after it in call order; a
/// 32-bit one the arguments in reverse order with the instance after them. Any thread.
constexpr int AuCallSlot(int idx, int n)
{
#if defined(__LP64__) || defined(_WIN64)
    return (void)n, 1 + idx;
#else
    return n - 1 - idx;
#endif
}

/// Slot of the instance in a component call with n arguments. Any thread.
constexpr int AuCallInstanceSlot(int n)
{
#if defined(__LP64__) || defined(_WIN64)
    return (void)n, 0;
#else
    return n;
#endif
}

/// Stores a value at the start of a slot of a parameter block whose slots are zeroed. The slot is
/// reached through the block's address, so that the record's one-element array is not indexed
/// past its end. Any thread.
template <class T>
void AuPutCallSlot(ComponentParameters* params, int slot, T value)
{
    static_assert(sizeof(T) <= sizeof(long), "argument wider than a slot");
    std::memcpy(reinterpret_cast<char*>(params) + offsetof(ComponentParameters, params) +
                    static_cast<size_t>(slot) * sizeof(long),
                &value, sizeof(T));
}

/// Argument idx of a component call with n arguments. Any thread.
template <class T>
T AuCallArg(const ComponentParameters* params, int idx, int n)
{
    static_assert(sizeof(T) <= sizeof(long), "argument wider than a slot");
    T value;
    std::memcpy(&value, &params->params[AuCallSlot(idx, n)], sizeof(T));
    return value;
}

/// True when the block carries at least n argument slots. Any thread.
inline bool AuCallHasArgs(const ComponentParameters* params, int n)
{
    return params->paramSize >= n * static_cast<int>(sizeof(long));
}

/// The buffers of a buffer list. The record declares one buffer and holds mNumberBuffers; they
/// are reached through the list's address so that no one-element array is indexed past its end.
/// Any thread.
inline AudioBuffer* AuBuffers(AudioBufferList* list)
{
    return reinterpret_cast<AudioBuffer*>(reinterpret_cast<char*>(list) +
                                          offsetof(AudioBufferList, mBuffers));
}

inline const AudioBuffer* AuBuffers(const AudioBufferList* list)
{
    return reinterpret_cast<const AudioBuffer*>(reinterpret_cast<const char*>(list) +
                                                offsetof(AudioBufferList, mBuffers));
}
