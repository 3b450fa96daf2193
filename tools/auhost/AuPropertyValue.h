// SPDX-License-Identifier: MIT
#pragma once

#include <AudioUnit/AudioUnit.h>

/// Reads a property of fixed size into value (AudioUnitGetProperty with sizeof(T)).
template <class T>
OSStatus AuGetPropertyValue(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                            AudioUnitElement element, T* value)
{
    UInt32 size = sizeof(T);
    return AudioUnitGetProperty(unit, id, scope, element, value, &size);
}

/// Writes a property of fixed size (AudioUnitSetProperty with sizeof(T)).
template <class T>
OSStatus AuSetPropertyValue(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                            AudioUnitElement element, const T& value)
{
    return AudioUnitSetProperty(unit, id, scope, element, &value, sizeof(T));
}
