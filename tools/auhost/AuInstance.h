// SPDX-License-Identifier: MIT
#pragma once

#include "AuHostError.h"
#include "AuHostRecords.h"

#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/AudioUnit.h>

#include <functional>
#include <memory>
#include <vector>

/// One opened Audio Unit, driven the way a host drives it: formats, parameters, state, rendering
/// with input from a callback or from another unit, and the notifications it sends, recorded.
/// Operations that throw raise AuHostError with the unit's status; the Try forms return it.
/// Main thread only, except Render, which a host calls from its audio thread.
class AuInstance
{
public:
    /// Supplies input for one pull: nChannels buffers of frames samples to fill. Return noErr,
    /// or a status that the unit hands back from its render call.
    using InputProvider =
        std::function<OSStatus(const AudioTimeStamp& timeStamp, UInt32 bus, float* const* channels,
                               UInt32 nChannels, UInt32 frames)>;

    /// Opens an instance of component; throws when the component refuses to open.
    explicit AuInstance(AudioComponent component);
    /// Closes the instance.
    ~AuInstance();
    AuInstance(const AuInstance&) = delete;
    AuInstance& operator=(const AuInstance&) = delete;

    AudioUnit Unit() const { return mUnit; }

    // ---- Format and life cycle ----------------------------------------------------------

    /// Sets the sample rate of the unit (SampleRate property).
    void SetSampleRate(double hz);
    /// Sets the stream format of one bus: 32-bit float, non-interleaved, channels wide.
    void SetStreamFormat(AudioUnitScope scope, AudioUnitElement bus, double sampleRate,
                         UInt32 channels);
    OSStatus TrySetStreamFormat(AudioUnitScope scope, AudioUnitElement bus, double sampleRate,
                                UInt32 channels);
    /// Input bus 0 and output bus 0 formats at one rate; also sets the SampleRate property.
    void SetFormat(double sampleRate, UInt32 inChannels, UInt32 outChannels);
    /// Channel count of a bus's current stream format.
    UInt32 GetChannels(AudioUnitScope scope, AudioUnitElement bus);
    void SetMaxFramesPerSlice(UInt32 frames);
    UInt32 GetMaxFramesPerSlice();
    void Initialize();
    OSStatus TryInitialize();
    void Uninitialize();
    void Reset();
    /// Processing latency as the unit reports it, in seconds.
    double LatencySeconds();
    /// The latency in samples at the current sample rate, rounded.
    int LatencySamples();
    double TailSeconds();
    void SetBypass(bool bypass);
    bool GetBypass();
    /// Announces the host (AUHostIdentifier) with a packed major.minor.revision version.
    void IdentifyHost(const char* hostName, int major, int minor, int revision);
    /// Installs host callbacks that report transport; the record is read at every callback.
    void SetTransport(const AuTransport& transport);
    AuTransport& Transport() { return mTransport; }

    // ---- Parameters ---------------------------------------------------------------------

    std::vector<AudioUnitParameterID> ParameterList();
    AuParameterInfo GetParameterInfo(AudioUnitParameterID id);
    std::vector<AuParameterInfo> GetAllParameterInfo();
    float GetParameter(AudioUnitParameterID id);
    void SetParameter(AudioUnitParameterID id, float value);
    OSStatus TryGetParameter(AudioUnitParameterID id, float* value);
    OSStatus TrySetParameter(AudioUnitParameterID id, float value);
    /// The unit's text for a value (ParameterStringFromValue).
    std::string ParameterValueToString(AudioUnitParameterID id, float value);

    // ---- State --------------------------------------------------------------------------

    AuClassInfo GetClassInfo();
    void SetClassInfo(const AuClassInfo& info);
    OSStatus TrySetClassInfo(const AuClassInfo& info);
    /// The state chunk inside the class-info dictionary ("data").
    std::vector<uint8_t> GetStateChunk();
    /// Replaces the state chunk: reads the class info, swaps its data and writes it back.
    void SetStateChunk(const std::vector<uint8_t>& chunk);
    /// The raw dictionary, owned by the caller (CFRelease it).
    CFDictionaryRef CopyClassInfoDictionary();
    OSStatus TrySetClassInfoDictionary(CFDictionaryRef dict);
    /// Factory presets: number and name of each.
    std::vector<std::pair<SInt32, std::string>> FactoryPresets();
    std::pair<SInt32, std::string> CurrentPreset();
    OSStatus TrySetCurrentPreset(SInt32 number);

    // ---- Rendering ----------------------------------------------------------------------

    /// Feeds input bus `bus` from provider through a render callback.
    void SetInputProvider(InputProvider provider, AudioUnitElement bus = 0);
    /// Feeds input bus `bus` from upstream's output bus `upstreamBus` (MakeConnection).
    void ConnectInput(AudioUnit upstream, AudioUnitElement upstreamBus = 0,
                      AudioUnitElement bus = 0);
    /// Removes the callback or connection of an input bus.
    void DisconnectInput(AudioUnitElement bus = 0);
    /// Renders frames samples of output bus 0 into nChannels buffers, at the current sample time,
    /// which then advances by frames. Throws on a refused render.
    void Render(float* const* outputs, UInt32 nChannels, UInt32 frames);
    /// As Render, at an explicit sample time (which does not advance); null output pointers let
    /// the unit supply its own memory, whose address is then written back into outputs.
    OSStatus TryRender(float** outputs, UInt32 nChannels, UInt32 frames, double sampleTime,
                       AudioUnitElement outputBus = 0);
    double SampleTime() const { return mSampleTime; }
    void SetSampleTime(double sampleTime) { mSampleTime = sampleTime; }
    /// How often the input provider was called.
    long InputPullCount() const { return mPulls; }

    // ---- Notifications ------------------------------------------------------------------

    /// Records changes of property id (AudioUnitAddPropertyListener).
    void ListenToProperty(AudioUnitPropertyID id);
    void StopListeningToProperty(AudioUnitPropertyID id);
    /// Records begin, value-change and end events of every parameter (AUEventListener).
    void ListenToParameterEvents();
    const std::vector<AuEvent>& Events() const { return mEvents; }
    void ClearEvents() { mEvents.clear(); }

private:
    static OSStatus InputThunk(void* refCon, AudioUnitRenderActionFlags* flags,
                               const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                               AudioBufferList* data);
    static void PropertyThunk(void* refCon, AudioUnit unit, AudioUnitPropertyID id,
                              AudioUnitScope scope, AudioUnitElement element);
    static void EventThunk(void* refCon, void* object, const AudioUnitEvent* event, UInt64 hostTime,
                           AudioUnitParameterValue value);
    static OSStatus BeatAndTempoThunk(void* userData, Float64* beat, Float64* tempo);
    static OSStatus MusicalTimeThunk(void* userData, UInt32* toNextBeat, Float32* numerator,
                                     UInt32* denominator, Float64* downBeat);
    static OSStatus TransportThunk(void* userData, Boolean* playing, Boolean* changed,
                                   Float64* samplePos, Boolean* cycling, Float64* cycleStart,
                                   Float64* cycleEnd);

    AudioUnit mUnit = nullptr;
    double mSampleTime = 0;
    long mPulls = 0;
    std::vector<InputProvider> mProviders;
    std::vector<float*> mChannelScratch;
    std::vector<AudioUnitPropertyID> mListened;
    AUEventListenerRef mEventListener = nullptr;
    std::vector<AuEvent> mEvents;
    AuTransport mTransport;
    std::vector<uint8_t> mBufferListStorage;
    std::vector<float*> mRenderPointers;
};
