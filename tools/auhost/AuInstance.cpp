// SPDX-License-Identifier: MIT
#include "AuInstance.h"

#include "AuFloatFormat.h"
#include "AuPropertyValue.h"

#include <cmath>

namespace
{

/// Longest channel count of one bus that the host feeds or renders.
constexpr UInt32 kMaxBusChannels = 64;

} // namespace

AuInstance::AuInstance(AudioComponent component)
{
    AuCheck(AudioComponentInstanceNew(component, &mUnit), "opening the component");
    mProviders.resize(1);
    mChannelScratch.resize(kMaxBusChannels);
}

AuInstance::~AuInstance()
{
    if (mEventListener)
        AUListenerDispose(mEventListener);
    for (AudioUnitPropertyID id : mListened)
        AudioUnitRemovePropertyListenerWithUserData(mUnit, id, PropertyThunk, this);
    AudioComponentInstanceDispose(mUnit);
}

// The rate is written to the Global scope, element 0, as a double; the message carries the
// requested value, so a refused 44100 reads "setting the sample rate to 44100.000000".
void AuInstance::SetSampleRate(double hz)
{
    AuCheck(AuSetPropertyValue(mUnit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, hz),
            "setting the sample rate to " + std::to_string(hz));
}

// Returns the unit's status instead of throwing, so a caller can probe whether a bus accepts a
// channel count; AuFloatFormat builds the 32-bit float, non-interleaved description for that rate
// and width.
OSStatus AuInstance::TrySetStreamFormat(AudioUnitScope scope, AudioUnitElement bus,
                                        double sampleRate, UInt32 channels)
{
    return AuSetPropertyValue(mUnit, kAudioUnitProperty_StreamFormat, scope, bus,
                              AuFloatFormat(sampleRate, channels));
}

void AuInstance::SetStreamFormat(AudioUnitScope scope, AudioUnitElement bus, double sampleRate,
                                 UInt32 channels)
{
    // Any scope other than Input is labelled output in the message, e.g. "setting a 2-channel
    // stream format on output bus 0".
    AuCheck(TrySetStreamFormat(scope, bus, sampleRate, channels),
            "setting a " + std::to_string(channels) + "-channel stream format on " +
                (scope == kAudioUnitScope_Input ? "input" : "output") + " bus " +
                std::to_string(bus));
}

// Each step throws on refusal and nothing is rolled back, so if the output format is refused, the
// input format already set stays in place and the sample rate is not written.
void AuInstance::SetFormat(double sampleRate, UInt32 inChannels, UInt32 outChannels)
{
    SetStreamFormat(kAudioUnitScope_Input, 0, sampleRate, inChannels);
    SetStreamFormat(kAudioUnitScope_Output, 0, sampleRate, outChannels);
    SetSampleRate(sampleRate);
}

// The description starts zeroed and only its channel count is returned, whatever sample format the
// unit reports for that bus.
UInt32 AuInstance::GetChannels(AudioUnitScope scope, AudioUnitElement bus)
{
    AudioStreamBasicDescription f{};
    AuCheck(AuGetPropertyValue(mUnit, kAudioUnitProperty_StreamFormat, scope, bus, &f),
            "reading a stream format");
    return f.mChannelsPerFrame;
}

void AuInstance::SetMaxFramesPerSlice(UInt32 frames)
{
    AuCheck(AuSetPropertyValue(mUnit, kAudioUnitProperty_MaximumFramesPerSlice,
                               kAudioUnitScope_Global, 0, frames),
            "setting the maximum frames per slice");
}

UInt32 AuInstance::GetMaxFramesPerSlice()
{
    UInt32 frames = 0;
    AuCheck(AuGetPropertyValue(mUnit, kAudioUnitProperty_MaximumFramesPerSlice,
                               kAudioUnitScope_Global, 0, &frames),
            "reading the maximum frames per slice");
    return frames;
}

// Try form of Initialize: the status comes back to the caller, so a refusal after a rejected
// format can be inspected instead of thrown.
OSStatus AuInstance::TryInitialize()
{
    return AudioUnitInitialize(mUnit);
}

void AuInstance::Initialize()
{
    AuCheck(TryInitialize(), "initialising the unit");
}

void AuInstance::Uninitialize()
{
    AuCheck(AudioUnitUninitialize(mUnit), "uninitialising");
}

void AuInstance::Reset()
{
    AuCheck(AudioUnitReset(mUnit, kAudioUnitScope_Global, 0), "resetting the unit");
}

double AuInstance::LatencySeconds()
{
    Float64 seconds = 0;
    AuCheck(
        AuGetPropertyValue(mUnit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &seconds),
        "reading the latency");
    return seconds;
}

// The rate comes from the SampleRate property, not from a stream format; e.g. 0.0015 s at 48000 Hz
// gives 72 samples, and lround rounds halves away from zero. Either property read can throw.
int AuInstance::LatencySamples()
{
    Float64 rate = 0;
    AuCheck(
        AuGetPropertyValue(mUnit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, &rate),
        "reading the sample rate");
    return static_cast<int>(std::lround(LatencySeconds() * rate));
}

double AuInstance::TailSeconds()
{
    Float64 seconds = 0;
    AuCheck(
        AuGetPropertyValue(mUnit, kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &seconds),
        "reading the tail time");
    return seconds;
}

// The property is a UInt32 flag of 0 or 1; GetBypass treats any nonzero value as bypassed.
void AuInstance::SetBypass(bool bypass)
{
    UInt32 v = bypass ? 1 : 0;
    AuCheck(
        AuSetPropertyValue(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, v),
        "setting bypass");
}

bool AuInstance::GetBypass()
{
    UInt32 v = 0;
    AuCheck(
        AuGetPropertyValue(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &v),
        "reading bypass");
    return v != 0;
}
