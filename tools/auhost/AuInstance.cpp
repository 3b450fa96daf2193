// SPDX-License-Identifier: MIT
#include "AuInstance.h"

#include "AuBufferList.h"
#include "AuCfText.h"
#include "AuFloatFormat.h"

#include <cmath>
#include <cstring>

namespace
{

/// Longest channel count of one bus that the host feeds or renders.
constexpr UInt32 kMaxBusChannels = 64;

template <class T>
OSStatus GetValue(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                  AudioUnitElement element, T* value)
{
    UInt32 size = sizeof(T);
    return AudioUnitGetProperty(unit, id, scope, element, value, &size);
}

template <class T>
OSStatus SetValue(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                  AudioUnitElement element, const T& value)
{
    return AudioUnitSetProperty(unit, id, scope, element, &value, sizeof(T));
}

CFNumberRef Int32Number(SInt32 v) { return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &v); }

} // namespace

AuInstance::AuInstance(Component component)
{
    AuCheck(OpenAComponent(component, &mUnit), "opening the component");
    mProviders.resize(1);
    mChannelScratch.resize(kMaxBusChannels);
}

AuInstance::~AuInstance()
{
    if (mEventListener)
        AUListenerDispose(mEventListener);
    for (AudioUnitPropertyID id : mListened)
        AudioUnitRemovePropertyListenerWithUserData(mUnit, id, PropertyThunk, this);
    CloseComponent(mUnit);
}

void AuInstance::SetSampleRate(double hz)
{
    AuCheck(SetValue(mUnit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, hz),
            "setting the sample rate to " + std::to_string(hz));
}

OSStatus AuInstance::TrySetStreamFormat(AudioUnitScope scope, AudioUnitElement bus,
                                        double sampleRate, UInt32 channels)
{
    return SetValue(mUnit, kAudioUnitProperty_StreamFormat, scope, bus,
                    AuFloatFormat(sampleRate, channels));
}

void AuInstance::SetStreamFormat(AudioUnitScope scope, AudioUnitElement bus, double sampleRate,
                                 UInt32 channels)
{
    AuCheck(TrySetStreamFormat(scope, bus, sampleRate, channels),
            "setting a " + std::to_string(channels) + "-channel stream format on " +
                (scope == kAudioUnitScope_Input ? "input" : "output") + " bus " +
                std::to_string(bus));
}

void AuInstance::SetFormat(double sampleRate, UInt32 inChannels, UInt32 outChannels)
{
    SetStreamFormat(kAudioUnitScope_Input, 0, sampleRate, inChannels);
    SetStreamFormat(kAudioUnitScope_Output, 0, sampleRate, outChannels);
    SetSampleRate(sampleRate);
}

UInt32 AuInstance::GetChannels(AudioUnitScope scope, AudioUnitElement bus)
{
    AudioStreamBasicDescription f{};
    AuCheck(GetValue(mUnit, kAudioUnitProperty_StreamFormat, scope, bus, &f),
            "reading a stream format");
    return f.mChannelsPerFrame;
}

void AuInstance::SetMaxFramesPerSlice(UInt32 frames)
{
    AuCheck(SetValue(mUnit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                     frames),
            "setting the maximum frames per slice");
}

UInt32 AuInstance::GetMaxFramesPerSlice()
{
    UInt32 frames = 0;
    AuCheck(GetValue(mUnit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                     &frames),
            "reading the maximum frames per slice");
    return frames;
}

OSStatus AuInstance::TryInitialize() { return AudioUnitInitialize(mUnit); }

void AuInstance::Initialize() { AuCheck(TryInitialize(), "initialising the unit"); }

void AuInstance::Uninitialize() { AuCheck(AudioUnitUninitialize(mUnit), "uninitialising"); }

void AuInstance::Reset()
{
    AuCheck(AudioUnitReset(mUnit, kAudioUnitScope_Global, 0), "resetting the unit");
}

double AuInstance::LatencySeconds()
{
    Float64 seconds = 0;
    AuCheck(GetValue(mUnit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &seconds),
            "reading the latency");
    return seconds;
}

int AuInstance::LatencySamples()
{
    Float64 rate = 0;
    AuCheck(GetValue(mUnit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, &rate),
            "reading the sample rate");
    return static_cast<int>(std::lround(LatencySeconds() * rate));
}

double AuInstance::TailSeconds()
{
    Float64 seconds = 0;
    AuCheck(GetValue(mUnit, kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &seconds),
            "reading the tail time");
    return seconds;
}

void AuInstance::SetBypass(bool bypass)
{
    UInt32 v = bypass ? 1 : 0;
    AuCheck(SetValue(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, v),
            "setting bypass");
}

bool AuInstance::GetBypass()
{
    UInt32 v = 0;
    AuCheck(GetValue(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &v),
            "reading bypass");
    return v != 0;
}

void AuInstance::IdentifyHost(const char* hostName, int major, int minor, int revision)
{
    AUHostIdentifier id{};
    id.hostName = AuCfString(hostName);
    id.hostVersion.majorRev = static_cast<UInt8>(major);
    id.hostVersion.minorAndBugRev = static_cast<UInt8>(((minor & 15) << 4) | (revision & 15));
    OSStatus status =
        SetValue(mUnit, kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, id);
    CFRelease(id.hostName);
    AuCheck(status, "announcing the host");
}

void AuInstance::SetTransport(const AuTransport& transport)
{
    mTransport = transport;
    HostCallbackInfo info{};
    info.hostUserData = this;
    info.beatAndTempoProc = BeatAndTempoThunk;
    info.musicalTimeLocationProc = MusicalTimeThunk;
    info.transportStateProc = TransportThunk;
    AuCheck(SetValue(mUnit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, info),
            "installing host callbacks");
}

OSStatus AuInstance::BeatAndTempoThunk(void* userData, Float64* beat, Float64* tempo)
{
    auto& t = static_cast<AuInstance*>(userData)->mTransport;
    if (beat)
        *beat = t.beat;
    if (tempo)
        *tempo = t.tempo;
    return noErr;
}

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

std::vector<AudioUnitParameterID> AuInstance::ParameterList()
{
    UInt32 size = 0;
    Boolean writable = false;
    AuCheck(AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_ParameterList,
                                     kAudioUnitScope_Global, 0, &size, &writable),
            "sizing the parameter list");
    std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
    if (ids.empty())
        return ids;
    AuCheck(AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global,
                                 0, ids.data(), &size),
            "reading the parameter list");
    ids.resize(size / sizeof(AudioUnitParameterID));
    return ids;
}

AuParameterInfo AuInstance::GetParameterInfo(AudioUnitParameterID id)
{
    AudioUnitParameterInfo raw{};
    AuCheck(GetValue(mUnit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &raw),
            "reading parameter info of " + std::to_string(id));
    AuParameterInfo info;
    info.id = id;
    if (raw.flags & kAudioUnitParameterFlag_HasCFNameString)
        info.name = AuCfText(raw.cfNameString);
    else
        info.name.assign(raw.name, strnlen(raw.name, sizeof raw.name));
    if ((raw.flags & kAudioUnitParameterFlag_CFNameRelease) && raw.cfNameString)
        CFRelease(raw.cfNameString);
    info.unit = raw.unit;
    if (raw.unit == kAudioUnitParameterUnit_CustomUnit)
        info.unitName = AuCfText(raw.unitName);
    info.minValue = raw.minValue;
    info.maxValue = raw.maxValue;
    info.defaultValue = raw.defaultValue;
    info.flags = raw.flags;
    info.clumpID = (raw.flags & kAudioUnitParameterFlag_HasClump) ? raw.clumpID : 0;
    CFArrayRef strings = nullptr;
    if (GetValue(mUnit, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id,
                 &strings) == noErr &&
        strings)
    {
        for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
            info.valueStrings.push_back(
                AuCfText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
        CFRelease(strings);
    }
    return info;
}

std::vector<AuParameterInfo> AuInstance::GetAllParameterInfo()
{
    std::vector<AuParameterInfo> all;
    for (AudioUnitParameterID id : ParameterList())
        all.push_back(GetParameterInfo(id));
    return all;
}

OSStatus AuInstance::TryGetParameter(AudioUnitParameterID id, float* value)
{
    return AudioUnitGetParameter(mUnit, id, kAudioUnitScope_Global, 0, value);
}

OSStatus AuInstance::TrySetParameter(AudioUnitParameterID id, float value)
{
    return AudioUnitSetParameter(mUnit, id, kAudioUnitScope_Global, 0, value, 0);
}

float AuInstance::GetParameter(AudioUnitParameterID id)
{
    float v = 0;
    AuCheck(TryGetParameter(id, &v), "reading parameter " + std::to_string(id));
    return v;
}

void AuInstance::SetParameter(AudioUnitParameterID id, float value)
{
    AuCheck(TrySetParameter(id, value), "setting parameter " + std::to_string(id));
}

std::string AuInstance::ParameterValueToString(AudioUnitParameterID id, float value)
{
    AudioUnitParameterStringFromValue q{};
    q.inParamID = id;
    q.inValue = &value;
    AuCheck(GetValue(mUnit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global,
                     0, &q),
            "formatting a value of parameter " + std::to_string(id));
    std::string text = AuCfText(q.outString);
    if (q.outString)
        CFRelease(q.outString);
    return text;
}

CFDictionaryRef AuInstance::CopyClassInfoDictionary()
{
    CFTypeRef dict = nullptr;
    AuCheck(GetValue(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &dict),
            "reading the class info");
    if (!dict || CFGetTypeID(dict) != CFDictionaryGetTypeID())
    {
        if (dict)
            CFRelease(dict);
        throw AuHostError("the class info is not a dictionary", kAudioUnitErr_InvalidPropertyValue);
    }
    return static_cast<CFDictionaryRef>(dict);
}

OSStatus AuInstance::TrySetClassInfoDictionary(CFDictionaryRef dict)
{
    return SetValue(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, dict);
}

AuClassInfo AuInstance::GetClassInfo()
{
    CFDictionaryRef dict = CopyClassInfoDictionary();
    AuClassInfo info;
    auto number = [&](const char* key, auto* out) {
        CFStringRef k = AuCfString(key);
        CFTypeRef v = CFDictionaryGetValue(dict, k);
        CFRelease(k);
        SInt32 n = 0;
        if (v && CFGetTypeID(v) == CFNumberGetTypeID())
            CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt32Type, &n);
        *out = static_cast<std::remove_pointer_t<decltype(out)>>(n);
    };
    number(kAUPresetVersionKey, &info.version);
    number(kAUPresetTypeKey, &info.type);
    number(kAUPresetSubtypeKey, &info.subtype);
    number(kAUPresetManufacturerKey, &info.manufacturer);
    CFStringRef nameKey = AuCfString(kAUPresetNameKey);
    CFTypeRef name = CFDictionaryGetValue(dict, nameKey);
    CFRelease(nameKey);
    if (name && CFGetTypeID(name) == CFStringGetTypeID())
        info.name = AuCfText(static_cast<CFStringRef>(name));
    CFStringRef dataKey = AuCfString(kAUPresetDataKey);
    CFTypeRef data = CFDictionaryGetValue(dict, dataKey);
    CFRelease(dataKey);
    if (data && CFGetTypeID(data) == CFDataGetTypeID())
    {
        auto d = static_cast<CFDataRef>(data);
        info.hasData = true;
        const UInt8* bytes = CFDataGetBytePtr(d);
        info.data.assign(bytes, bytes + CFDataGetLength(d));
    }
    CFRelease(dict);
    return info;
}

OSStatus AuInstance::TrySetClassInfo(const AuClassInfo& info)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    auto put = [&](const char* key, CFTypeRef value) {
        CFStringRef k = AuCfString(key);
        CFDictionarySetValue(dict, k, value);
        CFRelease(k);
        CFRelease(value);
    };
    put(kAUPresetVersionKey, Int32Number(info.version));
    put(kAUPresetTypeKey, Int32Number(static_cast<SInt32>(info.type)));
    put(kAUPresetSubtypeKey, Int32Number(static_cast<SInt32>(info.subtype)));
    put(kAUPresetManufacturerKey, Int32Number(static_cast<SInt32>(info.manufacturer)));
    put(kAUPresetNameKey, AuCfString(info.name));
    if (info.hasData)
        put(kAUPresetDataKey, CFDataCreate(kCFAllocatorDefault, info.data.data(),
                                           static_cast<CFIndex>(info.data.size())));
    OSStatus status = TrySetClassInfoDictionary(dict);
    CFRelease(dict);
    return status;
}

void AuInstance::SetClassInfo(const AuClassInfo& info)
{
    AuCheck(TrySetClassInfo(info), "restoring the class info");
}

std::vector<uint8_t> AuInstance::GetStateChunk() { return GetClassInfo().data; }

void AuInstance::SetStateChunk(const std::vector<uint8_t>& chunk)
{
    AuClassInfo info = GetClassInfo();
    info.hasData = true;
    info.data = chunk;
    SetClassInfo(info);
}

std::vector<std::pair<SInt32, std::string>> AuInstance::FactoryPresets()
{
    CFArrayRef presets = nullptr;
    AuCheck(GetValue(mUnit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                     &presets),
            "reading the factory presets");
    std::vector<std::pair<SInt32, std::string>> out;
    if (!presets)
        return out;
    for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i)
    {
        auto* p = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        out.emplace_back(p->presetNumber, AuCfText(p->presetName));
    }
    CFRelease(presets);
    return out;
}

std::pair<SInt32, std::string> AuInstance::CurrentPreset()
{
    AUPreset p{};
    AuCheck(GetValue(mUnit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &p),
            "reading the current preset");
    std::pair<SInt32, std::string> out(p.presetNumber, AuCfText(p.presetName));
    if (p.presetName)
        CFRelease(p.presetName);
    return out;
}

OSStatus AuInstance::TrySetCurrentPreset(SInt32 number)
{
    AUPreset p{number, nullptr};
    return SetValue(mUnit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, p);
}

void AuInstance::SetInputProvider(InputProvider provider, AudioUnitElement bus)
{
    if (mProviders.size() <= bus)
        mProviders.resize(bus + 1);
    mProviders[bus] = std::move(provider);
    AURenderCallbackStruct cb{InputThunk, this};
    AuCheck(SetValue(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, bus, cb),
            "installing the input callback");
}

void AuInstance::ConnectInput(AudioUnit upstream, AudioUnitElement upstreamBus,
                              AudioUnitElement bus)
{
    AudioUnitConnection c{upstream, upstreamBus, bus};
    AuCheck(SetValue(mUnit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, bus, c),
            "connecting an upstream unit");
}

void AuInstance::DisconnectInput(AudioUnitElement bus)
{
    AudioUnitConnection c{nullptr, 0, bus};
    AuCheck(SetValue(mUnit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, bus, c),
            "disconnecting an input");
    AURenderCallbackStruct cb{nullptr, nullptr};
    AuCheck(SetValue(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, bus, cb),
            "removing the input callback");
}

OSStatus AuInstance::InputThunk(void* refCon, AudioUnitRenderActionFlags*,
                                const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                                AudioBufferList* data)
{
    auto* self = static_cast<AuInstance*>(refCon);
    ++self->mPulls;
    UInt32 n = data ? data->mNumberBuffers : 0;
    if (n > self->mChannelScratch.size())
        return kAudioUnitErr_TooManyFramesToProcess;
    for (UInt32 j = 0; j < n; ++j)
        self->mChannelScratch[j] = static_cast<float*>(AuHostBuffers(data)[j].mData);
    if (bus < self->mProviders.size() && self->mProviders[bus])
        return self->mProviders[bus](*timeStamp, bus, self->mChannelScratch.data(), n, frames);
    for (UInt32 j = 0; j < n; ++j)
        if (self->mChannelScratch[j])
            std::memset(self->mChannelScratch[j], 0, frames * sizeof(float));
    return noErr;
}

OSStatus AuInstance::TryRender(float** outputs, UInt32 nChannels, UInt32 frames,
                               double sampleTime, AudioUnitElement outputBus)
{
    size_t bytes = offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (nChannels ? nChannels : 1);
    if (mBufferListStorage.size() < bytes)
        mBufferListStorage.resize(bytes);
    auto* list = reinterpret_cast<AudioBufferList*>(mBufferListStorage.data());
    list->mNumberBuffers = nChannels;
    for (UInt32 i = 0; i < nChannels; ++i)
    {
        AuHostBuffers(list)[i].mNumberChannels = 1;
        AuHostBuffers(list)[i].mDataByteSize = frames * sizeof(float);
        AuHostBuffers(list)[i].mData = outputs[i];
    }
    AudioTimeStamp ts{};
    ts.mSampleTime = sampleTime;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    OSStatus status = AudioUnitRender(mUnit, &flags, &ts, outputBus, frames, list);
    for (UInt32 i = 0; i < nChannels; ++i)
        outputs[i] = static_cast<float*>(AuHostBuffers(list)[i].mData);
    return status;
}

void AuInstance::Render(float* const* outputs, UInt32 nChannels, UInt32 frames)
{
    // Kept across calls, so that a render of a known size does not allocate.
    std::vector<float*>& ptrs = mRenderPointers;
    ptrs.assign(outputs, outputs + nChannels);
    // The message is built only on failure: a render that succeeds must not allocate.
    const OSStatus status = TryRender(ptrs.data(), nChannels, frames, mSampleTime);
    if (status != noErr)
        throw AuHostError("rendering " + std::to_string(frames) + " frames", status);
    for (UInt32 i = 0; i < nChannels; ++i)
        if (ptrs[i] != outputs[i] && outputs[i])
            std::memcpy(outputs[i], ptrs[i], frames * sizeof(float));
    mSampleTime += frames;
}

void AuInstance::PropertyThunk(void* refCon, AudioUnit, AudioUnitPropertyID id,
                               AudioUnitScope scope, AudioUnitElement element)
{
    AuEvent e;
    e.kind = AuEvent::Kind::Property;
    e.id = id;
    e.scope = scope;
    e.element = element;
    static_cast<AuInstance*>(refCon)->mEvents.push_back(e);
}

void AuInstance::ListenToProperty(AudioUnitPropertyID id)
{
    AuCheck(AudioUnitAddPropertyListener(mUnit, id, PropertyThunk, this),
            "adding a property listener");
    mListened.push_back(id);
}

void AuInstance::StopListeningToProperty(AudioUnitPropertyID id)
{
    AuCheck(AudioUnitRemovePropertyListenerWithUserData(mUnit, id, PropertyThunk, this),
            "removing a property listener");
    for (size_t i = 0; i < mListened.size(); ++i)
        if (mListened[i] == id)
        {
            mListened.erase(mListened.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
}

void AuInstance::EventThunk(void* refCon, void*, const AudioUnitEvent* event, UInt64,
                            AudioUnitParameterValue value)
{
    AuEvent e;
    switch (event->mEventType)
    {
    case kAudioUnitEvent_ParameterValueChange:
        e.kind = AuEvent::Kind::ParameterValue;
        break;
    case kAudioUnitEvent_BeginParameterChangeGesture:
        e.kind = AuEvent::Kind::BeginGesture;
        break;
    case kAudioUnitEvent_EndParameterChangeGesture:
        e.kind = AuEvent::Kind::EndGesture;
        break;
    default:
        return;
    }
    e.id = event->mArgument.mParameter.mParameterID;
    e.scope = event->mArgument.mParameter.mScope;
    e.element = event->mArgument.mParameter.mElement;
    e.value = value;
    static_cast<AuInstance*>(refCon)->mEvents.push_back(e);
}

void AuInstance::ListenToParameterEvents()
{
    if (mEventListener)
        return;
    AuCheck(AUEventListenerCreate(EventThunk, this, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                                  0.0f, 0.0f, &mEventListener),
            "creating an event listener");
    for (AudioUnitEventType type :
         {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
          kAudioUnitEvent_EndParameterChangeGesture})
    {
        AudioUnitEvent e{};
        e.mEventType = type;
        e.mArgument.mParameter.mAudioUnit = mUnit;
        e.mArgument.mParameter.mParameterID = kAUParameterListener_AnyParameter;
        e.mArgument.mParameter.mScope = kAudioUnitScope_Global;
        e.mArgument.mParameter.mElement = 0;
        AuCheck(AUEventListenerAddEventType(mEventListener, this, &e),
                "registering for parameter events");
    }
}
