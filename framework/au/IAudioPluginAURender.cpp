// SPDX-License-Identifier: MIT
// Rendering: render notifications, pulling the inputs once per time stamp, binding the host's
// buffers and running the plugin (or the bypass path).
#include "IAudioPluginAU.h"

#include <algorithm>
#include <cstring>

namespace
{

/// A buffer list with room for kMaxPullChannels mono buffers, on the stack.
struct PullBufferList
{
    // The list holds one buffer inline, and `more` follows it so that AuBuffers(&pull.list) can
    // index up to kMaxPullChannels buffers in one block.
    AudioBufferList list;
    AudioBuffer more[IAudioPluginAU::kMaxPullChannels - 1];
};

/// True when every buffer of list holds frames samples at a real address.
bool BuffersHold(const AudioBufferList& list, UInt32 count, UInt32 frames)
{
    // Only the first count buffers are checked, and a null address or a short size fails. For
    // example, with frames = 512 each buffer needs at least 2048 bytes.
    for (UInt32 j = 0; j < count; ++j)
        if (!AuBuffers(&list)[j].mData ||
            AuBuffers(&list)[j].mDataByteSize < frames * sizeof(float))
            return false;
    return true;
}

} // namespace

// This is the static entry point for C-style callers, where plugin is the instance pointer
// registered with them. A null pointer returns badComponentInstance instead of rendering.
OSStatus IAudioPluginAU::RenderProc(void* plugin, AudioUnitRenderActionFlags* ioActionFlags,
                                    const AudioTimeStamp* timeStamp, UInt32 outputBus,
                                    UInt32 frames, AudioBufferList* bufferList)
{
    if (!plugin)
        return badComponentInstance;
    return static_cast<IAudioPluginAU*>(plugin)->Render(ioActionFlags, timeStamp, outputBus, frames,
                                                        bufferList);
}

void IAudioPluginAU::CallRenderNotify(AudioUnitRenderActionFlags flags,
                                      const AudioTimeStamp* timeStamp, UInt32 outputBus,
                                      UInt32 frames, AudioBufferList* bufferList)
{
    for (size_t i = 0; i < renderNotify.size(); ++i)
    {
        // Each entry is copied out before its call, and size() is read again on every pass.
        RenderNotify n = renderNotify[i];
        // Each listener gets its own copy of flags, so a change made by one proc is not seen by
        // the next.
        AudioUnitRenderActionFlags f = flags;
        n.proc(n.refCon, &f, timeStamp, outputBus, frames, bufferList);
    }
}

// Each input bus that is connected is filled in order: a list of mono buffers is built, the source
// fills it, and the returned pointers are bound as the plugin's input channels. The first error
// from a source, or from a list it returns that is too short, ends the pull and is returned.
OSStatus IAudioPluginAU::PullInputs(const AudioTimeStamp* timeStamp, UInt32 frames)
{
    for (size_t b = 0; b < inBuses.size(); ++b)
    {
        const AuBus& bus = inBuses[b];
        AuInputConnection& c = inBusConnections[b];
        if (!bus.connected || c.connectionType == kNotConnected)
            continue;
        // The count is the smaller of the host and plugin channel counts, with a floor of 0 so a
        // negative count gives no buffers. For example, host 2 and plugin 1 give 1 buffer.
        const UInt32 channels =
            static_cast<UInt32>(std::max(0, std::min(bus.nHostChannels, bus.nPlugChannels)));
        PullBufferList pull;
        pull.list.mNumberBuffers = channels;
        for (UInt32 j = 0; j < channels; ++j)
        {
            AudioBuffer& buf = AuBuffers(&pull.list)[j];
            buf.mNumberChannels = 1;
            buf.mDataByteSize = frames * sizeof(float);
            // For render callbacks, each channel points into inScratch at (channel start + j) ×
            // frames. With start 2, j 1 and frames 256, that is float 768. Other sources get null
            // and supply their own memory.
            buf.mData =
                c.connectionType == kRenderCallback
                    ? inScratch.Get() + static_cast<size_t>(bus.plugChannelStartIdx + j) * frames
                    : nullptr;
        }
        AudioUnitRenderActionFlags flags = 0;
        OSStatus r = noErr;
        switch (c.connectionType)
        {
        case kRenderCallback:
            r = c.callback.inputProc(c.callback.inputProcRefCon, &flags, timeStamp,
                                     static_cast<UInt32>(b), frames, &pull.list);
            break;
        case kDirectNoFastProc:
            r = AudioUnitRender(c.upstreamUnit, &flags, timeStamp,
                                static_cast<UInt32>(c.upstreamBusIdx), frames, &pull.list);
            break;
        case kDirectFastProc:
            r = c.upstreamRender(c.upstreamStorage, &flags, timeStamp,
                                 static_cast<UInt32>(c.upstreamBusIdx), frames, &pull.list);
            break;
        default:
            break;
        }
        if (r != noErr)
            return r;
        // The source may have replaced the buffers; they must still hold the block.
        if (pull.list.mNumberBuffers < channels || !BuffersHold(pull.list, channels, frames))
            return kAudioUnitErr_InvalidPropertyValue;
        const float* sources[kMaxPullChannels];
        for (UInt32 j = 0; j < channels; ++j)
            sources[j] = static_cast<const float*>(AuBuffers(&pull.list)[j].mData);
        BindInputBuffersFromFloat(bus.plugChannelStartIdx, static_cast<int>(channels), sources,
                                  static_cast<int>(frames));
    }
    return noErr;
}

// The mutex is held for the whole render. Inputs are pulled once per sample time, this bus's
// buffers are bound, and the plugin runs only on the bus that ends the leading run of connected
// buses. The post-render notify is reached only on success.
OSStatus IAudioPluginAU::Render(AudioUnitRenderActionFlags* /*ioActionFlags*/,
                                const AudioTimeStamp* timeStamp, UInt32 outputBus, UInt32 frames,
                                AudioBufferList* bufferList)
{
    FwMutexLock lock(mutex);
    const OSStatus refused = kAudioUnitErr_InvalidPropertyValue;
    // The request is refused when there is no valid sample time, the bus is out of range, there
    // are more frames than blockSize, or there is no buffer list.
    if (!timeStamp || !(timeStamp->mFlags & kAudioTimeStampSampleTimeValid) ||
        outputBus >= static_cast<UInt32>(NOutBuses()) || frames > static_cast<UInt32>(blockSize) ||
        !bufferList)
        return refused;
    // A render that comes back to this unit while it pulls its inputs has a cycle behind it.
    if (pulling)
        return kAudioUnitErr_CannotDoInCurrentContext;
    AuBus& out = outBuses[outputBus];
    const UInt32 nBuffers = bufferList->mNumberBuffers;
    // Host buffers that carry an address must hold frames floats. Null buffers are allowed and are
    // given scratch memory below.
    for (UInt32 j = 0; j < nBuffers; ++j)
        if (AuBuffers(bufferList)[j].mData &&
            AuBuffers(bufferList)[j].mDataByteSize < frames * sizeof(float))
            return refused;

    CallRenderNotify(kAudioUnitRenderAction_PreRender, timeStamp, outputBus, frames, bufferList);

    // Several output buses rendered at one sample time share a single pull. lastRenderSampleTime
    // is set only after a successful pull, so a failed pull is tried again on the next call.
    if (timeStamp->mSampleTime != lastRenderSampleTime)
    {
        pulling = true;
        OSStatus r = PullInputs(timeStamp, frames);
        pulling = false;
        if (r != noErr)
            return r;
        lastRenderSampleTime = timeStamp->mSampleTime;
    }

    // A negative host count falls back to the plugin count. For example, host 2, one buffer and
    // plugin 2 give used = 1.
    const int busChannels = out.nHostChannels < 0 ? out.nPlugChannels : out.nHostChannels;
    const int used = std::min({busChannels, static_cast<int>(nBuffers), out.nPlugChannels});
    // The bus's channels are connected afresh on every render, not only when the buffer count
    // differs from the format: a format changed since the last render must not leave a channel
    // connected to a buffer of that render, which the host may have freed since.
    SetOutputsConnected(out.plugChannelStartIdx, out.nPlugChannels, false);
    SetOutputsConnected(out.plugChannelStartIdx, used, true);
    out.connected = true;
    float* dests[IAudioPlugin::kMaxChannels] = {};
    for (UInt32 j = 0; j < nBuffers; ++j)
    {
        AudioBuffer& buf = AuBuffers(bufferList)[j];
        // A null buffer within the plugin's channel count gets that channel's slice of outScratch.
        // Null buffers beyond that count stay null and are neither bound nor cleared.
        if (!buf.mData && static_cast<int>(j) < out.nPlugChannels)
        {
            buf.mData =
                outScratch.Get() + static_cast<size_t>(out.plugChannelStartIdx + j) * frames;
            buf.mDataByteSize = frames * sizeof(float);
        }
        if (static_cast<int>(j) < used)
            dests[j] = static_cast<float*>(buf.mData);
        else if (buf.mData)
            std::memset(buf.mData, 0, frames * sizeof(float)); // no plugin channel behind it
    }
    BindOutputBuffersToFloat(out.plugChannelStartIdx, used, dests);

    // lastLeading ends as the index of the last bus in the unbroken run of connected buses from
    // bus 0. For example, with buses 0 and 1 connected and bus 2 not, it is 1, so rendering bus 0
    // only binds buffers and rendering bus 1 processes.
    int lastLeading = -1;
    while (lastLeading + 1 < NOutBuses() &&
           outBuses[static_cast<size_t>(lastLeading + 1)].connected)
        ++lastLeading;
    if (static_cast<int>(outputBus) == lastLeading)
    {
        // Buses after the run have their plugin channels disconnected before processing.
        for (size_t b = static_cast<size_t>(lastLeading + 1); b < outBuses.size(); ++b)
            SetOutputsConnected(outBuses[b].plugChannelStartIdx, outBuses[b].nPlugChannels, false);
        if (isBypassed)
            BypassToFloat(static_cast<int>(frames));
        else
            ProcessToFloat(static_cast<int>(frames));
    }

    CallRenderNotify(kAudioUnitRenderAction_PostRender, timeStamp, outputBus, frames, bufferList);
    return noErr;
}
