// SPDX-License-Identifier: MIT
// Construction, buses and connections, and the operations through which the plugin talks to
// the host: notifications, transport and host identification.
#include "IAudioPluginAU.h"

#include "HostIdentity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IAudioPluginAU::IAudioPluginAU(InstanceInfo instanceInfo, int nParams, const char* channelIOString,
                               int nPresets, const char* effectName_, const char* productName_,
                               const char* mfrName_, int version_, int uniqueID_, int mfrID_,
                               int latency_, bool doesMidi_, bool doesChunks_, bool isInstrument_)
    : IAudioPlugin(nParams, channelIOString, nPresets, effectName_, productName_, mfrName_,
                   version_, uniqueID_, mfrID_, latency_, doesMidi_, doesChunks_, isInstrument_,
                   kApiAU),
      bundleID(instanceInfo.bundleID.Get()), viewClassName(instanceInfo.viewClassName.Get())
{
    const int sidechain = NSidechainChannels();
    const int nIn = NInChannels();
    const int nOut = NOutChannels();
    // With a sidechain the inputs split into two buses over one channel range. For example, nIn 4
    // and sidechain 2 give a main bus of 2 channels starting at 0 and an aux bus of 2 channels
    // starting at 2.
    if (sidechain > 0 && nIn > 0)
    {
        inBuses.push_back({false, -1, nIn - sidechain, 0});
        inBuses.push_back({false, -1, sidechain, nIn - sidechain});
        NameInputBus(0, "main input");
        NameInputBus(1, "aux input");
    }
    else if (nIn > 0)
    {
        inBuses.push_back({false, -1, nIn, 0});
        NameInputBus(0, "input");
        NameInputBus(1, "aux input");
    }
    if (isInstrument)
    {
        // An instrument's outputs are cut into stereo buses, the last one taking what is left. For
        // example, nOut 5 gives buses of 2, 2 and 1 channels starting at 0, 2 and 4, named "output
        // 1" to "output 3".
        for (int i = 0; 2 * i < nOut; ++i)
        {
            outBuses.push_back({false, -1, std::min(2, nOut - 2 * i), 2 * i});
            char name[32];
            std::snprintf(name, sizeof name, "output %i", i + 1);
            NameOutputBus(i, name);
        }
    }
    else
    {
        outBuses.push_back({false, -1, nOut, 0});
        NameOutputBus(0, "output");
    }
    // The connection records are indexed in step with inBuses, so both vectors must have the same
    // size before the connections are assessed or read.
    inBusConnections.resize(inBuses.size());
    AssessInputConnections();
    // Sizes the scratch buffers for an initial block of 1024 frames, so that they exist before the
    // host sets a slice size.
    SetBlockSize(1024);
}

// Releases the one reference held for each custom unit name collected in unitNames.
IAudioPluginAU::~IAudioPluginAU()
{
    for (CFStringRef s : unitNames)
        CFRelease(s);
}

// Out-of-range indices, negative ones included, give null rather than an element.
const IAudioPluginAU::AuBus* IAudioPluginAU::GetInBus(int i) const
{
    return i >= 0 && i < NInBuses() ? &inBuses[static_cast<size_t>(i)] : nullptr;
}

const IAudioPluginAU::AuBus* IAudioPluginAU::GetOutBus(int i) const
{
    return i >= 0 && i < NOutBuses() ? &outBuses[static_cast<size_t>(i)] : nullptr;
}

const IAudioPluginAU::AuInputConnection* IAudioPluginAU::GetInputConnection(int i) const
{
    return i >= 0 && i < NInBuses() ? &inBusConnections[static_cast<size_t>(i)] : nullptr;
}

// Any value outside the enum, as well as kNotConnected, reads as "NotConnected".
const char* IAudioPluginAU::ConnectionTypeName(int type)
{
    switch (type)
    {
    case kDirectFastProc:
        return "DirectFastProc";
    case kDirectNoFastProc:
        return "DirectNoFastProc";
    case kRenderCallback:
        return "RenderCallback";
    default:
        return "NotConnected";
    }
}

// Global scope maps to the output buses. Any other scope than input, output or global, or an
// element past the bus count, gives null.
IAudioPluginAU::AuBus* IAudioPluginAU::FindBus(AudioUnitScope scope, AudioUnitElement element)
{
    std::vector<AuBus>* buses = nullptr;
    if (scope == kAudioUnitScope_Input)
        buses = &inBuses;
    else if (scope == kAudioUnitScope_Output || scope == kAudioUnitScope_Global)
        buses = &outBuses;
    if (!buses || element >= buses->size())
        return nullptr;
    return &(*buses)[element];
}

// Clears every input's connected flag, then ranks each bus's feed. A fast render proc counts only
// when both it and its storage are set; otherwise an upstream unit; otherwise a render callback.
// Only the channels both sides agree on are marked connected. For example, a 2-channel bus with a
// 1-channel host format marks just its first channel.
void IAudioPluginAU::AssessInputConnections()
{
    FwMutexLock lock(mutex);
    SetInputsConnected(0, NInChannels(), false);
    for (size_t i = 0; i < inBuses.size(); ++i)
    {
        AuBus& bus = inBuses[i];
        AuInputConnection& c = inBusConnections[i];
        if (c.upstreamRender && c.upstreamStorage)
            c.connectionType = kDirectFastProc;
        else if (c.upstreamUnit)
            c.connectionType = kDirectNoFastProc;
        else if (c.callback.inputProc)
            c.connectionType = kRenderCallback;
        else
            c.connectionType = kNotConnected;

        if (c.connectionType == kNotConnected)
        {
            bus.connected = false;
            continue;
        }
        bus.connected = true;
        // Without a format from the host the bus takes the plugin's count, within the same
        // limit as a format: the inputs are pulled through a buffer list of that many channels.
        if (bus.nHostChannels < 0)
            bus.nHostChannels = std::min<int32_t>(bus.nPlugChannels, kMaxPullChannels);
        SetInputsConnected(bus.plugChannelStartIdx, std::min(bus.nHostChannels, bus.nPlugChannels),
                           true);
    }
}

// Keeps each bus's plugin layout (channel count and start) but forgets host formats, connected
// flags and every connection record.
void IAudioPluginAU::ClearConnections()
{
    FwMutexLock lock(mutex);
    for (AuBus& b : inBuses)
        b = {false, -1, b.nPlugChannels, b.plugChannelStartIdx};
    for (AuBus& b : outBuses)
        b = {false, -1, b.nPlugChannels, b.plugChannelStartIdx};
    for (AuInputConnection& c : inBusConnections)
        c = AuInputConnection();
}

namespace
{

/// Sum of the channel counts the host set on buses, skipping one bus; -1 when none has one.
int SumHostChannels(const std::vector<IAudioPluginAU::AuBus>& buses, int skip)
{
    // Sum stays -1 until a bus with a host count is seen. For example, host counts {-1, 2, 1} with
    // skip 1 give 1, and {-1, -1} gives -1.
    int sum = -1;
    for (size_t i = 0; i < buses.size(); ++i)
        if (static_cast<int>(i) != skip && buses[i].nHostChannels >= 0)
            sum = (sum < 0 ? 0 : sum) + buses[i].nHostChannels;
    return sum;
}

} // namespace

// With no channels set on either side the unit passes. Otherwise the sums, each -1 where nothing
// was set, are checked against the configurations.
bool IAudioPluginAU::IsConnectionLegal() const
{
    int inputs = SumHostChannels(inBuses, -1);
    int outputs = SumHostChannels(outBuses, -1);
    if (inputs == 0 && outputs == 0)
        return true;
    return LegalIO(inputs, outputs);
}

// The proposed count replaces this bus's own count and is added to the other buses of the same
// scope. The opposite scope takes part only while the unit is active; before that it passes -1.
// For example, proposing 2 on input bus 0 while input bus 1 holds 1 checks 3 inputs.
bool IAudioPluginAU::IsConnectionLegal(AudioUnitScope scope, int bus, int channels) const
{
    const bool input = scope == kAudioUnitScope_Input;
    const auto& same = input ? inBuses : outBuses;
    const auto& other = input ? outBuses : inBuses;
    int others = SumHostChannels(same, bus);
    int proposed = channels + (others > 0 ? others : 0);
    int opposite = active ? SumHostChannels(other, -1) : -1;
    return input ? LegalIO(proposed, opposite) : LegalIO(opposite, proposed);
}

// Negative sizes clamp to 0. Each scratch holds frames times that side's channel count, for
// example 512 frames of 2 inputs gives 1024 floats. The base's size changes only after both
// resizes succeed.
void IAudioPluginAU::SetBlockSize(int frames)
{
    FwMutexLock lock(mutex);
    if (frames < 0)
        frames = 0;
    const int oldIn = inScratch.GetSize();
    const int oldOut = outScratch.GetSize();
    if (!inScratch.Resize(frames * NInChannels()) || !outScratch.Resize(frames * NOutChannels()))
    {
        // Without the memory the unit keeps its block size: renders are checked against it,
        // so the scratch must always hold a block of that size.
        inScratch.Resize(oldIn);
        outScratch.Resize(oldOut);
        return;
    }
    inScratch.Zero();
    outScratch.Zero();
    IAudioPlugin::SetBlockSize(frames);
}

void IAudioPluginAU::CallPropertyListeners(AudioUnitPropertyID id, AudioUnitScope scope,
                                           AudioUnitElement element)
{
    // Walked by index and re-checked each time: a listener may remove itself (or others)
    // while it runs, and the walk must not allocate because it runs from the render path too.
    for (size_t i = 0; i < propertyListeners.size(); ++i)
    {
        // Copied by value, so the call uses a record that stays intact even if the vector changes
        // during it.
        PropertyListener l = propertyListeners[i];
        if (l.propID == id)
            l.listenerProc(l.userData, componentInstance, id, scope, element);
    }
}

// Every parameter event names the global scope and element 0, with the plugin's parameter index as
// its ID.
void IAudioPluginAU::PostParamEvent(AudioUnitEventType type, int index)
{
    AudioUnitEvent event{};
    event.mEventType = type;
    event.mArgument.mParameter.mAudioUnit = componentInstance;
    event.mArgument.mParameter.mParameterID = static_cast<AudioUnitParameterID>(index);
    event.mArgument.mParameter.mScope = kAudioUnitScope_Global;
    event.mArgument.mParameter.mElement = 0;
    AUEventListenerNotify(nullptr, nullptr, &event);
}

void IAudioPluginAU::BeginInformHostOfParamChange(int index)
{
    PostParamEvent(kAudioUnitEvent_BeginParameterChangeGesture, index);
}

void IAudioPluginAU::InformHostOfParamChange(int index, double /*normalized*/)
{
    // The host reads the value back; the event only names the parameter.
    PostParamEvent(kAudioUnitEvent_ParameterValueChange, index);
}

void IAudioPluginAU::EndInformHostOfParamChange(int index)
{
    PostParamEvent(kAudioUnitEvent_EndParameterChangeGesture, index);
}

void IAudioPluginAU::TellHostPresetChanged()
{
    CallPropertyListeners(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0);
}

void IAudioPluginAU::SetLatency(int samples)
{
    IAudioPlugin::SetLatency(samples);
    // Hosts read the property back inside their listener: it must already hold the new value.
    CallPropertyListeners(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
}

// The binding sends no MIDI out; every message is reported as not sent.
bool IAudioPluginAU::SendMidi(const IMidiMsg&)
{
    return false;
}

// Keeps the last positive tempo the host gave in the tempo field. A failed call, a missing
// callback or a tempo of zero or below returns that field, which starts at 120.
double IAudioPluginAU::GetTempo()
{
    if (hostCallbacks.beatAndTempoProc)
    {
        Float64 beat = 0, t = 0;
        if (hostCallbacks.beatAndTempoProc(hostCallbacks.hostUserData, &beat, &t) == noErr &&
            t > 0.0)
            tempo = t;
    }
    return tempo;
}

// Leaves both outputs untouched when the host has no callback or the call fails. The host's
// Float32 numerator is truncated, for example 6.0 becomes 6.
void IAudioPluginAU::GetTimeSignature(int* outNumerator, int* outDenominator)
{
    if (!hostCallbacks.musicalTimeLocationProc)
        return;
    UInt32 toNextBeat = 0, denominator = 0;
    Float32 numerator = 0;
    Float64 downBeat = 0;
    if (hostCallbacks.musicalTimeLocationProc(hostCallbacks.hostUserData, &toNextBeat, &numerator,
                                              &denominator, &downBeat) != noErr)
        return;
    if (outNumerator)
        *outNumerator = static_cast<int>(numerator);
    if (outDenominator)
        *outDenominator = static_cast<int>(denominator);
}

// Rounds the host's sample position to the nearest whole sample, for example 1023.6 becomes 1024.
// It returns 0 when the host cannot say.
double IAudioPluginAU::GetSamplePos()
{
    if (!hostCallbacks.transportStateProc)
        return 0.0;
    Boolean playing = false, changed = false, cycling = false;
    Float64 sample = 0, cycleStart = 0, cycleEnd = 0;
    if (hostCallbacks.transportStateProc(hostCallbacks.hostUserData, &playing, &changed, &sample,
                                         &cycling, &cycleStart, &cycleEnd) != noErr)
        return 0.0;
    return std::floor(sample + 0.5);
}

// Starts from the TimeInfo defaults, and only positive host values replace them. A position of
// exactly 0 therefore stays -1, "not said". The transport flags and the time signature are written
// only when their host call succeeds.
bool IAudioPluginAU::GetTime(TimeInfo* t)
{
    if (!t)
        return false;
    *t = TimeInfo();
    void* ud = hostCallbacks.hostUserData;
    if (hostCallbacks.beatAndTempoProc)
    {
        Float64 beat = 0, bpm = 0;
        if (hostCallbacks.beatAndTempoProc(ud, &beat, &bpm) == noErr)
        {
            if (bpm > 0.0)
                t->tempo = bpm;
            if (beat > 0.0)
                t->ppqPos = beat;
        }
    }
    if (hostCallbacks.transportStateProc)
    {
        Boolean playing = false, changed = false, cycling = false;
        Float64 sample = 0, cycleStart = 0, cycleEnd = 0;
        if (hostCallbacks.transportStateProc(ud, &playing, &changed, &sample, &cycling, &cycleStart,
                                             &cycleEnd) == noErr)
        {
            if (sample > 0.0)
                t->samplePos = sample;
            if (cycleStart > 0.0)
                t->cycleStart = cycleStart;
            if (cycleEnd > 0.0)
                t->cycleEnd = cycleEnd;
            t->transportIsRunning = playing;
            t->transportLoopEnabled = cycling;
        }
    }
    if (hostCallbacks.musicalTimeLocationProc)
    {
        UInt32 toNextBeat = 0, denominator = 0;
        Float32 numerator = 0;
        Float64 downBeat = 0;
        if (hostCallbacks.musicalTimeLocationProc(ud, &toNextBeat, &numerator, &denominator,
                                                  &downBeat) == noErr)
        {
            t->numerator = static_cast<int32_t>(numerator);
            t->denominator = static_cast<int32_t>(denominator);
            if (downBeat > 0.0)
                t->lastBar = downBeat;
        }
    }
    return true;
}

// Looks up the host only while host is still -1. The main bundle's identifier is read as UTF-8
// into 256 bytes; a missing bundle, missing identifier or failed conversion passes an empty string
// to SetHost.
int IAudioPluginAU::GetHost()
{
    if (host == -1)
    {
        CFBundleRef main = CFBundleGetMainBundle();
        CFStringRef id = main ? CFBundleGetIdentifier(main) : nullptr;
        char text[256] = {};
        if (!id || !CFStringGetCString(id, text, sizeof text, kCFStringEncodingUTF8))
            text[0] = 0;
        SetHost(text, 0);
    }
    return host;
}

// The host lookup runs first, so HostIdentified comes after SetHost has been given the identifier.
void IAudioPluginAU::PrepareForHost()
{
    GetHost();
    HostIdentified();
}

// The requested size is not used; the editor is only told that its window was resized, and only
// when an editor exists.
void IAudioPluginAU::HostResizeEditor(int, int)
{
    if (GetEditor())
        EditorWindowResized();
}
