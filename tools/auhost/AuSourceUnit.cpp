// SPDX-License-Identifier: MIT
#include "AuSourceUnit.h"

#include "AuBufferList.h"
#include "AuFloatFormat.h"
#include "AuHostError.h"

#include <cstring>

namespace
{

/// The source unit being opened on this thread, handed to the entry's open selector.
thread_local AuSourceUnit* tOpening = nullptr;

/// Argument idx of a call with n arguments: after the instance in call order in a 64-bit
/// process, in reverse order before it in a 32-bit one.
template <class T>
T Arg(const ComponentParameters* p, int idx, int n)
{
    // v stays uninitialised until the copy; memcpy moves the bytes out of the long slot without
    // reading it as T.
    T v;
#if defined(__LP64__)
    // In a 64-bit process params[0] holds the instance, so argument 0 sits at params[1]; n is not
    // needed there.
    std::memcpy(&v, &p->params[1 + idx], sizeof(T));
    (void)n;
#else
    // In a 32-bit process the arguments are stored last first: with n = 5, argument 0 is at
    // params[4] and argument 4 at params[0].
    std::memcpy(&v, &p->params[n - 1 - idx], sizeof(T));
#endif
    return v;
}

} // namespace

AuSourceUnit::AuSourceUnit(double sampleRate, UInt32 channels, Generator generator)
    : mSampleRate(sampleRate), mChannels(channels), mGenerator(std::move(generator))
{
    // The lambda runs once per process, on the first construction; later instances open the
    // component registered then.
    static Component component = [] {
        ComponentDescription d{};
        d.componentType = kAudioUnitType_Generator;
        d.componentSubType = 0x73726365;      // 'srce'
        d.componentManufacturer = 0x53756272; // 'Subr'
        return RegisterComponent(&d, &AuSourceUnit::Entry, 0, nullptr, nullptr, nullptr);
    }();
    // Entry runs inside OpenAComponent on this thread and finds this object through tOpening;
    // clearing it right after means an open made outside a constructor finds none.
    tOpening = this;
    OSErr err = OpenAComponent(component, &mUnit);
    tOpening = nullptr;
    AuCheck(err, "opening the source unit");
}

AuSourceUnit::~AuSourceUnit()
{
    // The close selector that follows is answered by Entry with noErr without touching this
    // object.
    CloseComponent(mUnit);
}

ComponentResult AuSourceUnit::Entry(ComponentParameters* params, Handle storage)
{
    if (params->what == kComponentOpenSelect)
    {
        // The open call carries one argument, the new instance.
        auto ci = Arg<ComponentInstance>(params, 0, 1);
        // The object pointer becomes the instance storage, which is handed back as storage on
        // every later call to Entry.
        SetComponentInstanceStorage(ci, reinterpret_cast<Handle>(tOpening));
        // With no constructor in progress the storage is null and the open fails with memFullErr.
        return tOpening ? noErr : static_cast<ComponentResult>(memFullErr);
    }
    if (params->what == kComponentCloseSelect)
        return noErr;
    // A null storage means no object was attached at open, so nothing can be dispatched.
    auto* self = reinterpret_cast<AuSourceUnit*>(storage);
    return self ? self->Dispatch(params) : static_cast<ComponentResult>(badComponentInstance);
}

OSStatus AuSourceUnit::Dispatch(ComponentParameters* p)
{
    switch (p->what)
    {
    // These lifecycle calls have nothing to do: the format is fixed at construction and render
    // memory is kept across them.
    case kAudioUnitInitializeSelect:
    case kAudioUnitUninitializeSelect:
    case kAudioUnitResetSelect:
        return noErr;
    case kAudioUnitGetPropertyInfoSelect:
    case kAudioUnitGetPropertySelect:
    {
        // Both property selectors take five arguments: id, scope and element, then data and size
        // for a read, or size and writable for an info call.
        auto id = Arg<AudioUnitPropertyID>(p, 0, 5);
        auto scope = Arg<AudioUnitScope>(p, 1, 5);
        bool info = p->what == kAudioUnitGetPropertyInfoSelect;
        void* data = info ? nullptr : Arg<void*>(p, 3, 5);
        // The size pointer is argument 3 of an info call and argument 4 of a read.
        UInt32* size = Arg<UInt32*>(p, info ? 3 : 4, 5);
        if (info)
        {
            if (auto* writable = Arg<Boolean*>(p, 4, 5))
                *writable = false;
        }
        // Global and output scopes answer the float format of the constructor's rate and channels;
        // the input scope falls through to InvalidProperty.
        if (id == kAudioUnitProperty_StreamFormat && scope != kAudioUnitScope_Input)
        {
            AudioStreamBasicDescription f = AuFloatFormat(mSampleRate, mChannels);
            // A read whose size is too small is refused; an info call has no data and only learns
            // the size.
            if (data && size && *size >= sizeof f)
                std::memcpy(data, &f, sizeof f);
            else if (data)
                return kAudioUnitErr_InvalidPropertyValue;
            if (size)
                *size = sizeof f;
            return noErr;
        }
        if (id == kAudioUnitProperty_ElementCount)
        {
            // The bool converts to 1 for output and global and 0 for input, so the unit reports
            // one output bus and no inputs.
            UInt32 n = scope == kAudioUnitScope_Output || scope == kAudioUnitScope_Global;
            if (data && size && *size >= sizeof n)
                std::memcpy(data, &n, sizeof n);
            if (size)
                *size = sizeof n;
            return noErr;
        }
        return kAudioUnitErr_InvalidProperty;
    }
    case kAudioUnitSetPropertySelect:
    {
        auto id = Arg<AudioUnitPropertyID>(p, 0, 5);
        // Writes of these three are accepted and dropped, so a host can set them without error
        // while the unit keeps its constructor format.
        bool known = id == kAudioUnitProperty_StreamFormat || id == kAudioUnitProperty_SampleRate ||
                     id == kAudioUnitProperty_MaximumFramesPerSlice;
        return known ? static_cast<OSStatus>(noErr)
                     : static_cast<OSStatus>(kAudioUnitErr_InvalidProperty);
    }
    case kAudioUnitRenderSelect:
    {
        // Of the render arguments (flags, time stamp, bus, frames, buffer list) only 1, 3 and 4
        // are read.
        auto* ts = Arg<const AudioTimeStamp*>(p, 1, 5);
        auto frames = Arg<UInt32>(p, 3, 5);
        auto* list = Arg<AudioBufferList*>(p, 4, 5);
        // Counted before the failure check, so refused renders count too.
        ++mRenders;
        if (mFailure != noErr)
            return mFailure;
        // More buffers than channels are refused; fewer are filled.
        if (!ts || !list || list->mNumberBuffers > mChannels)
            return kAudioUnitErr_InvalidPropertyValue;
        // mMemory grows to frames times channels floats and never shrinks; 512 frames of 2
        // channels need 1024 floats.
        if (mMemory.size() < static_cast<size_t>(frames) * mChannels)
            mMemory.resize(static_cast<size_t>(frames) * mChannels);
        // At most 64 channel pointers reach the generator.
        float* channels[64] = {};
        UInt32 n = list->mNumberBuffers < 64 ? list->mNumberBuffers : 64;
        for (UInt32 j = 0; j < n; ++j)
        {
            // A buffer without data gets slice j of mMemory; buffers the host supplied are written
            // in place.
            if (!AuHostBuffers(list)[j].mData)
                AuHostBuffers(list)[j].mData = mMemory.data() + static_cast<size_t>(j) * frames;
            // The byte size is set to exactly frames floats, whatever the host passed in.
            AuHostBuffers(list)[j].mDataByteSize = frames * sizeof(float);
            channels[j] = static_cast<float*>(AuHostBuffers(list)[j].mData);
        }
        // Without a generator every buffer is zeroed.
        if (mGenerator)
            mGenerator(ts->mSampleTime, channels, n, frames);
        else
            for (UInt32 j = 0; j < n; ++j)
                std::memset(channels[j], 0, frames * sizeof(float));
        return noErr;
    }
    default:
        // Every other selector, parameter calls included, is answered as unsupported.
        return badComponentSelector;
    }
}
