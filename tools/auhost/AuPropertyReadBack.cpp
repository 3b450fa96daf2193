// SPDX-License-Identifier: MIT
#include "AuPropertyReadBack.h"

#include "AuPropertyValue.h"

// Registers the one static Listener for both properties with this object as user data, so the
// object must stay alive until StopListening runs.
void AuPropertyReadBack::Listen(AudioUnit unit)
{
    AudioUnitAddPropertyListener(unit, kAudioUnitProperty_Latency, Listener, this);
    AudioUnitAddPropertyListener(unit, kAudioUnitProperty_StreamFormat, Listener, this);
}

void AuPropertyReadBack::StopListening(AudioUnit unit)
{
    // Removal matches on user data as well as the callback, so other readers registered on the
    // same unit keep their listeners.
    AudioUnitRemovePropertyListenerWithUserData(unit, kAudioUnitProperty_Latency, Listener, this);
    AudioUnitRemovePropertyListenerWithUserData(unit, kAudioUnitProperty_StreamFormat, Listener,
                                                this);
}

void AuPropertyReadBack::Listener(void* refCon, AudioUnit unit, AudioUnitPropertyID id,
                                  AudioUnitScope scope, AudioUnitElement element)
{
    // refCon is the this pointer given at registration.
    auto* self = static_cast<AuPropertyReadBack*>(refCon);
    if (id == kAudioUnitProperty_Latency)
    {
        Float64 seconds = -1;
        // Latency is read in the global scope, element 0, whatever scope the notification names; a
        // failed read pushes nothing, so the -1 never lands in the vector.
        if (AuGetPropertyValue(unit, id, kAudioUnitScope_Global, 0, &seconds) == noErr)
            self->latencies.push_back(seconds);
    }
    else if (id == kAudioUnitProperty_StreamFormat)
    {
        AudioStreamBasicDescription f{};
        // The format is read at the notified scope and element, so each entry is the channel count
        // of the bus that changed.
        if (AuGetPropertyValue(unit, id, scope, element, &f) == noErr)
            self->channels.push_back(f.mChannelsPerFrame);
    }
}
