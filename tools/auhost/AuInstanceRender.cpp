// SPDX-License-Identifier: MIT
// Rendering: input from a callback or another unit, and the render call itself.
#include "AuInstance.h"

#include "AuBufferList.h"
#include "AuPropertyValue.h"

#include <cstring>

// The provider table grows to cover bus, e.g. bus 2 on a table of size 1 gives size 3, with bus 1
// empty. Every bus shares InputThunk with this as refCon and is told apart by its bus number. The
// provider is stored before the callback is installed and stays stored if the install throws.
void AuInstance::SetInputProvider(InputProvider provider, AudioUnitElement bus)
{
    if (mProviders.size() <= bus)
        mProviders.resize(bus + 1);
    mProviders[bus] = std::move(provider);
    AURenderCallbackStruct cb{InputThunk, this};
    AuCheck(AuSetPropertyValue(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                               bus, cb),
            "installing the input callback");
}

// The connection names the source unit, its output bus and this unit's input bus.
void AuInstance::ConnectInput(AudioUnit upstream, AudioUnitElement upstreamBus,
                              AudioUnitElement bus)
{
    AudioUnitConnection c{upstream, upstreamBus, bus};
    AuCheck(
        AuSetPropertyValue(mUnit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, bus, c),
        "connecting an upstream unit");
}

// Both the connection and the render callback are cleared, since either may feed the bus; the
// stored provider for that bus is left in mProviders.
void AuInstance::DisconnectInput(AudioUnitElement bus)
{
    AudioUnitConnection c{nullptr, 0, bus};
    AuCheck(
        AuSetPropertyValue(mUnit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, bus, c),
        "disconnecting an input");
    AURenderCallbackStruct cb{nullptr, nullptr};
    AuCheck(AuSetPropertyValue(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                               bus, cb),
            "removing the input callback");
}

// Every pull is counted, including failed ones. A null buffer list is treated as zero buffers;
// more buffers than the 64 scratch slots returns kAudioUnitErr_TooManyFramesToProcess. The buffer
// pointers are gathered into scratch so the provider sees one pointer per channel.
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
    // With no provider for the bus, each non-null buffer is zero-filled for frames samples, so the
    // unit pulls silence.
    for (UInt32 j = 0; j < n; ++j)
        if (self->mChannelScratch[j])
            std::memset(self->mChannelScratch[j], 0, frames * sizeof(float));
    return noErr;
}

// Room for the list header plus nChannels buffers, and at least one buffer when nChannels is 0;
// the storage only grows and is reused across renders. Each buffer is mono, frames × 4 bytes,
// pointing at the caller's memory, or null.
OSStatus AuInstance::TryRender(float** outputs, UInt32 nChannels, UInt32 frames, double sampleTime,
                               AudioUnitElement outputBus)
{
    size_t bytes =
        offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (nChannels ? nChannels : 1);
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
    // Only the sample time is marked valid in the timestamp given to the unit.
    AudioTimeStamp ts{};
    ts.mSampleTime = sampleTime;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    OSStatus status = AudioUnitRender(mUnit, &flags, &ts, outputBus, frames, list);
    // The unit may replace buffer pointers, so each one is written back into outputs even when the
    // render failed.
    for (UInt32 i = 0; i < nChannels; ++i)
        outputs[i] = static_cast<float*>(AuHostBuffers(list)[i].mData);
    return status;
}

// The caller's pointers are copied first, because TryRender overwrites its array with whatever
// pointers the unit rendered into.
void AuInstance::Render(float* const* outputs, UInt32 nChannels, UInt32 frames)
{
    // Kept across calls, so that a render of a known size does not allocate.
    std::vector<float*>& ptrs = mRenderPointers;
    ptrs.assign(outputs, outputs + nChannels);
    // The message is built only on failure: a render that succeeds must not allocate.
    const OSStatus status = TryRender(ptrs.data(), nChannels, frames, mSampleTime);
    if (status != noErr)
        throw AuHostError("rendering " + std::to_string(frames) + " frames", status);
    // When the unit rendered into its own memory and the caller gave a buffer, the samples are
    // copied into that buffer. The sample time advances only after a successful render, e.g. from
    // 0 to 512 after 512 frames.
    for (UInt32 i = 0; i < nChannels; ++i)
        if (ptrs[i] != outputs[i] && outputs[i])
            std::memcpy(outputs[i], ptrs[i], frames * sizeof(float));
    mSampleTime += frames;
}
