// SPDX-License-Identifier: MIT
// Host identification and the transport callbacks a unit calls back into.
#include "AuInstance.h"

#include "AuCfText.h"
#include "AuPropertyValue.h"

// The version is packed into two bytes: major whole, minor in the high nibble and revision in the
// low nibble, so 2.3.4 gives 2 and 0x34. Minor and revision are masked to 4 bits, so a minor of 17
// packs as 1. The host name is released before the status is checked, so a refusal does not keep
// it.
void AuInstance::IdentifyHost(const char* hostName, int major, int minor, int revision)
{
    AUHostIdentifier id{};
    id.hostName = AuCfString(hostName);
    id.hostVersion.majorRev = static_cast<UInt8>(major);
    id.hostVersion.minorAndBugRev = static_cast<UInt8>(((minor & 15) << 4) | (revision & 15));
    OSStatus status = AuSetPropertyValue(mUnit, kAudioUnitProperty_AUHostIdentifier,
                                         kAudioUnitScope_Global, 0, id);
    CFRelease(id.hostName);
    AuCheck(status, "announcing the host");
}

// The record is copied into mTransport and the thunks read it at each call, so later edits through
// Transport() reach the unit without reinstalling the callbacks.
void AuInstance::SetTransport(const AuTransport& transport)
{
    mTransport = transport;
    HostCallbackInfo info{};
    info.hostUserData = this;
    info.beatAndTempoProc = BeatAndTempoThunk;
    info.musicalTimeLocationProc = MusicalTimeThunk;
    info.transportStateProc = TransportThunk;
    AuCheck(AuSetPropertyValue(mUnit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0,
                               info),
            "installing host callbacks");
}

// Each thunk writes only the outputs whose pointers are non-null and always reports noErr;
// userData is this as installed by SetTransport.
OSStatus AuInstance::BeatAndTempoThunk(void* userData, Float64* beat, Float64* tempo)
{
    auto& t = static_cast<AuInstance*>(userData)->mTransport;
    if (beat)
        *beat = t.beat;
    if (tempo)
        *tempo = t.tempo;
    return noErr;
}

// Beats to the next beat, the time signature with a float numerator, and the beat of the current
// measure's downbeat.
OSStatus AuInstance::MusicalTimeThunk(void* userData, UInt32* toNextBeat, Float32* numerator,
                                      UInt32* denominator, Float64* downBeat)
{
    auto& t = static_cast<AuInstance*>(userData)->mTransport;
    if (toNextBeat)
        *toNextBeat = t.samplesToNextBeat;
    if (numerator)
        *numerator = t.numerator;
    if (denominator)
        *denominator = t.denominator;
    if (downBeat)
        *downBeat = t.measureDownBeat;
    return noErr;
}

// Play state, change flag, sample position and the cycle's start and end beats, each copied from
// the record.
OSStatus AuInstance::TransportThunk(void* userData, Boolean* playing, Boolean* changed,
                                    Float64* samplePos, Boolean* cycling, Float64* cycleStart,
                                    Float64* cycleEnd)
{
    auto& t = static_cast<AuInstance*>(userData)->mTransport;
    if (playing)
        *playing = t.playing;
    if (changed)
        *changed = t.transportChanged;
    if (samplePos)
        *samplePos = t.samplePosition;
    if (cycling)
        *cycling = t.cycling;
    if (cycleStart)
        *cycleStart = t.cycleStartBeat;
    if (cycleEnd)
        *cycleEnd = t.cycleEndBeat;
    return noErr;
}
