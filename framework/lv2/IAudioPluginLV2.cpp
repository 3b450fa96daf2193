// SPDX-License-Identifier: MIT
#include "IAudioPluginLV2.h"

#include "HostIdentity.h"
#include "Lv2FindFeature.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/// The block length the host announces through its options: the largest block when given,
/// else the usual one; 0 when it says neither.
int AnnouncedBlockLength(const LV2_Options_Option* options, LV2_URID_Map* map)
{
    // With no options feature or no URID map the option keys cannot be matched, so 0 is returned
    // and the caller falls back to its default block length.
    if (!options || !map)
        return 0;
    const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominalKey = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
    int maxLength = 0, nominalLength = 0;
    // The options array ends with an entry whose key is 0, which stops this walk.
    for (const LV2_Options_Option* o = options; o->key != 0; ++o)
    {
        // Only 32-bit integer atoms are read; an option of another type or size under the same key
        // is skipped rather than misread.
        if (o->type != intType || o->size != sizeof(int32_t) || !o->value)
            continue;
        const int32_t v = *static_cast<const int32_t*>(o->value);
        if (o->key == maxKey)
            maxLength = v;
        else if (o->key == nominalKey)
            nominalLength = v;
    }
    // Example: max 1024 with nominal 512 gives 1024; no max with nominal 256 gives 256; a negative
    // nominal with no max gives 0.
    return maxLength > 0 ? maxLength : std::max(nominalLength, 0);
}

/// Equal bit patterns, so that a port stuck at NaN counts as unchanged.
bool SameBits(float a, float b)
{
    // Comparing bytes instead of using == makes a NaN equal to itself and tells 0.0 from -0.0,
    // which == treats as equal.
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}
} // namespace

IAudioPluginLV2::IAudioPluginLV2(InstanceInfo /*instanceInfo*/, int nParams,
                                 const char* channelIOString, int nPresets, const char* effectName_,
                                 const char* productName_, const char* mfrName_, int version_,
                                 int uniqueID_, int mfrID_, int latency_, bool doesMidi_,
                                 bool doesChunks_, bool isInstrument_)
    : IAudioPlugin(nParams, channelIOString, nPresets, effectName_, productName_, mfrName_,
                   version_, uniqueID_, mfrID_, latency_, doesMidi_, doesChunks_, isInstrument_,
                   kApiLV2)
{}

bool IAudioPluginLV2::Lv2Setup(double rate, const Lv2PortLayout& ports, const std::string& stateKey,
                               const LV2_Feature* const* features)
{
    FwMutexLock lock(mutex);
    // The host's layout must fit the plugin: exactly one control port per parameter and no more
    // audio ports than the plugin has channels; an unsupported rate also refuses the instance.
    if (!SupportsSampleRate(rate) || ports.nParams != NParams() || ports.nIn < 0 ||
        ports.nIn > NInChannels() || ports.nOut < 0 || ports.nOut > NOutChannels())
        return false;

    // Without a URID map both URIDs stay 0 and Lv2Save and Lv2Restore answer
    // LV2_STATE_ERR_NO_FEATURE.
    map = static_cast<LV2_URID_Map*>(const_cast<void*>(Lv2FindFeature(features, LV2_URID__map)));
    if (map)
    {
        stateKeyUrid = map->map(map->handle, stateKey.c_str());
        chunkTypeUrid = map->map(map->handle, LV2_ATOM__Chunk);
    }
    const auto* options =
        static_cast<const LV2_Options_Option*>(Lv2FindFeature(features, LV2_OPTIONS__options));
    int frames = AnnouncedBlockLength(options, map);
    // Example: an announced 16384 is capped to 8192 and Lv2Run splits the host's blocks; nothing
    // announced gives 4096.
    frames = frames > 0 ? std::min(frames, kMaxBlockSize) : kDefaultBlockSize;

    layout = ports;
    // Sized here with null entries so that Lv2ConnectPort only stores pointers by index and never
    // allocates.
    controlPorts.assign(static_cast<size_t>(layout.nParams), nullptr);
    audioIns.assign(static_cast<size_t>(layout.nIn), nullptr);
    audioOuts.assign(static_cast<size_t>(layout.nOut), nullptr);
    blockIns.assign(audioIns.size(), nullptr);
    blockOuts.assign(audioOuts.size(), nullptr);
    // The shadows take the parameters' current values, so a port still holding them is not taken
    // as a change.
    SyncPortShadows();

    // Every channel is first marked unconnected, then only the first nIn inputs and nOut outputs
    // that have ports are marked connected.
    SetInputsConnected(0, NInChannels(), false);
    SetInputsConnected(0, layout.nIn, true);
    SetOutputsConnected(0, NOutChannels(), false);
    SetOutputsConnected(0, layout.nOut, true);

    SetSampleRate(rate);
    SetBlockSize(frames);
    // If the block size did not take, the instance is refused.
    if (GetBlockSize() != frames)
        return false;
    HandleReset();
    return true;
}

void IAudioPluginLV2::Lv2ConnectPort(uint32_t port, void* data)
{
    // The branches rely on the layout's order: parameter controls, latency, enabled, audio inputs,
    // audio outputs; an index at or past NPorts matches nothing and is ignored.
    if (port < layout.LatencyPort())
        controlPorts[port] = static_cast<float*>(data);
    else if (port == layout.LatencyPort())
        latencyPort = static_cast<float*>(data);
    else if (port == layout.EnabledPort())
        enabledPort = static_cast<float*>(data);
    else if (port < layout.FirstAudioOut())
        audioIns[port - layout.FirstAudioIn()] = static_cast<const float*>(data);
    else if (port < layout.NPorts())
        audioOuts[port - layout.FirstAudioOut()] = static_cast<float*>(data);
}

void IAudioPluginLV2::Lv2Activate()
{
    FwMutexLock lock(mutex);
    // The next Lv2Run takes every control port as a starting value instead of only the changed
    // ones.
    initialPushPending = true;
    ActivationChanged(true);
    HandleReset();
}

void IAudioPluginLV2::Lv2Deactivate()
{
    FwMutexLock lock(mutex);
    ActivationChanged(false);
}

bool IAudioPluginLV2::TakeControlPort(int index)
{
    const float* port = controlPorts[static_cast<size_t>(index)];
    // An unconnected port leaves the parameter as it is.
    if (!port)
        return false;
    const float v = *port;
    float& shadow = portShadows[static_cast<size_t>(index)];
    if (SameBits(v, shadow))
        return false;
    // The shadow takes even a non-finite value, so a port stuck at NaN or infinity matches it on
    // later blocks and is skipped.
    shadow = v;
    if (!std::isfinite(v))
        return false;
    // Clamping keeps a port value outside the parameter's range from leaving it.
    GetParam(index)->SetValueClamped(v);
    return true;
}

void IAudioPluginLV2::SyncPortShadows()
{
    portShadows.resize(static_cast<size_t>(NParams()));
    for (int i = 0; i < NParams(); ++i)
        portShadows[static_cast<size_t>(i)] = static_cast<float>(GetParam(i)->Value());
}

void IAudioPluginLV2::WriteLatencyPort()
{
    if (latencyPort)
        *latencyPort = static_cast<float>(GetLatency());
}

void IAudioPluginLV2::TakeEnabledPort()
{
    // A NaN in the enabled port is ignored and the bypass state stays.
    if (!enabledPort || std::isnan(*enabledPort))
        return;
    // Any positive value means enabled; 0 or a negative value means bypassed.
    const bool enabled = *enabledPort > 0.0f;
    // Example: enabled with no bypass gives true != false, so nothing changes; only a mismatch
    // flips the bypass.
    if (enabled != IsBypassed())
        return;
    SetBypassed(!enabled);
    // Flipping bypass is handled like an activation change and followed by a reset, so processing
    // restarts from a clean state.
    ActivationChanged(enabled);
    HandleReset();
}

void IAudioPluginLV2::Lv2Run(uint32_t frames)
{
    FwMutexLock lock(mutex);
    if (initialPushPending)
    {
        // The ports' values at the first block are where the plugin starts, as the values a
        // host pushes when it initialises an instance: the output gain starts at its setting
        // instead of sliding there from the last one.
        for (int i = 0; i < NParams(); ++i)
            TakeControlPort(i);
        // Every parameter's handler runs, even for ports that were unconnected or unchanged, so
        // whatever the plugin derives matches all starting values.
        for (int i = 0; i < NParams(); ++i)
            HandleParamChange(i);
        initialPushPending = false;
    }
    else
    {
        for (int i = 0; i < NParams(); ++i)
        {
            if (!TakeControlPort(i))
                continue;
            // The editor is told only on later blocks; on the first one it already shows the
            // values the parameters held.
            if (IPluginEditor* editor = GetEditor())
                editor->ValueFromHost(i, GetParam(i)->Value(), false);
            HandleParamChange(i);
        }
    }

    TakeEnabledPort();

    uint32_t done = 0;
    while (done < frames)
    {
        // Example: 10000 frames with a block size of 4096 run as blocks of 4096, 4096 and 1808.
        const int n = static_cast<int>(
            std::min<uint32_t>(frames - done, static_cast<uint32_t>(GetBlockSize())));
        // Each block's views start done samples into the host's buffers; an unconnected port stays
        // null.
        for (size_t c = 0; c < audioIns.size(); ++c)
            blockIns[c] = audioIns[c] ? audioIns[c] + done : nullptr;
        for (size_t c = 0; c < audioOuts.size(); ++c)
            blockOuts[c] = audioOuts[c] ? audioOuts[c] + done : nullptr;
        BindInputBuffersFromFloat(0, layout.nIn, blockIns.data(), n);
        BindOutputBuffersToFloat(0, layout.nOut, blockOuts.data());
        if (IsBypassed())
            BypassToFloat(n);
        else
            ProcessToFloat(n);
        done += static_cast<uint32_t>(n);
    }
    // After the blocks: a reset inside them (a MonoOut change) reports the latency again.
    WriteLatencyPort();
}

LV2_State_Status IAudioPluginLV2::Lv2Save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    // Without a map the state key URID was never set, so nothing can be stored.
    if (!map || !store)
        return LV2_STATE_ERR_NO_FEATURE;
    IByteChunk chunk;
    // This runs without taking the mutex here.
    if (!WriteState(&chunk))
        return LV2_STATE_ERR_UNKNOWN;
    // The chunk holds native-order doubles, so it is plain data but not portable across byte
    // orders.
    return store(handle, stateKeyUrid, chunk.GetBytes(), static_cast<size_t>(chunk.Size()),
                 chunkTypeUrid, LV2_STATE_IS_POD);
}

LV2_State_Status IAudioPluginLV2::Lv2Restore(LV2_State_Retrieve_Function retrieve,
                                             LV2_State_Handle handle)
{
    if (!map || !retrieve)
        return LV2_STATE_ERR_NO_FEATURE;
    FwMutexLock lock(mutex);
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    // The host fills size, type and flags for the stored value; null data means nothing was stored
    // under the key.
    const void* data = retrieve(handle, stateKeyUrid, &size, &type, &flags);
    if (!data)
    {
        // An empty state means the defaults.
        for (int i = 0; i < NParams(); ++i)
            GetParam(i)->SetValueClamped(GetParam(i)->GetDefault());
        for (int i = 0; i < NParams(); ++i)
            HandleParamChange(i);
    }
    else
    {
        // A value stored under another type is refused before its bytes are read.
        if (type != chunkTypeUrid)
            return LV2_STATE_ERR_BAD_TYPE;
        // Only a whole chunk is taken: a truncated one would set a parameter to 0.
        if (size != static_cast<size_t>(NParams()) * sizeof(double))
            return LV2_STATE_ERR_UNKNOWN;
        IByteChunk chunk;
        chunk.PutBytes(data, static_cast<int>(size));
        // A negative position from ReadState means the chunk could not be read.
        if (ReadState(&chunk, 0) < 0)
            return LV2_STATE_ERR_UNKNOWN;
    }
    // The restored values become the shadows and reach the editor, on both the defaults path and
    // the chunk path.
    SyncPortShadows();
    PushValuesToEditor();
    return LV2_STATE_SUCCESS;
}

void IAudioPluginLV2::BeginInformHostOfParamChange(int index)
{
    // With no listener set, the editor's gestures and changes go nowhere.
    if (uiParamListener)
        uiParamListener->ParamGestureBegins(index);
}

void IAudioPluginLV2::InformHostOfParamChange(int index, double /*normalized*/)
{
    // The parameter already holds the new value; the port carries it in its own units.
    if (uiParamListener && GetParam(index))
        uiParamListener->ParamChanged(index, GetParam(index)->Value());
}

void IAudioPluginLV2::EndInformHostOfParamChange(int index)
{
    if (uiParamListener)
        uiParamListener->ParamGestureEnds(index);
}

void IAudioPluginLV2::GetTimeSignature(int* outNumerator, int* outDenominator)
{
    const TimeInfo defaults;
    // Null out-pointers are skipped; the values are those of a default TimeInfo.
    if (outNumerator)
        *outNumerator = defaults.numerator;
    if (outDenominator)
        *outDenominator = defaults.denominator;
}

bool IAudioPluginLV2::GetTime(TimeInfo* outTimeInfo)
{
    if (outTimeInfo)
        *outTimeInfo = TimeInfo();
    return true;
}

int IAudioPluginLV2::GetHost()
{
    // The host is identified lazily on first query, with an empty name and version 0.
    if (host == kHostUninit)
        SetHost("", 0);
    return host;
}

void IAudioPluginLV2::HostResizeEditor(int /*width*/, int /*height*/)
{
    // The requested size is ignored; only the editor is told its window was resized.
    if (GetEditor())
        EditorWindowResized();
}
