// SPDX-License-Identifier: MIT
// The plug-in interface over a component dispatcher: the instance record, open and close, and
// one typed method per selector that packs its arguments into a parameter block.
#include "AuPlugInDispatch.h"

#include <cstddef>
#include <new>
#include <utility>

namespace
{

/// One instance. The interface comes first: the platform hands every method its address.
struct Record
{
    AudioComponentPlugInInterface interface;
    AuPlugInDispatch::Unit unit;
    AudioComponentInstance instance;
    void* storage;
    bool open;
};

Record* RecordOf(void* self)
{
    return static_cast<Record*>(self);
}

OSStatus Open(void* self, AudioComponentInstance instance)
{
    Record* r = RecordOf(self);
    if (!r || !instance || r->open)
        return paramErr;
    // No exception may reach the host: a failed allocation becomes a status code.
    try
    {
        void* storage = nullptr;
        const OSStatus result = r->unit.open(instance, &storage);
        if (result != noErr)
            return result;
        r->instance = instance;
        r->storage = storage;
        r->open = true;
        return noErr;
    }
    catch (const std::bad_alloc&)
    {
        return memFullErr;
    }
    catch (...)
    {
        return kAudioUnitErr_FailedInitialization;
    }
}

OSStatus Close(void* self)
{
    Record* r = RecordOf(self);
    if (!r)
        return paramErr;
    try
    {
        if (r->open)
            r->unit.close(r->storage);
    }
    catch (...)
    {
        // The instance ends all the same.
    }
    delete r;
    return noErr;
}

template <class... Args, size_t... I>
void PutArgs(ComponentParameters* cp, std::index_sequence<I...>, Args... args)
{
    (void)cp; // a call without arguments stores none
    (AuPutCallSlot(cp, AuCallSlot(static_cast<int>(I), static_cast<int>(sizeof...(Args))), args),
     ...);
}

/// The method of one selector: its arguments, with their own types, packed into a block on the
/// stack (no allocation: render comes this way) and handed to the dispatcher.
template <SInt16 Selector, class... Args>
OSStatus Method(void* self, Args... args)
{
    Record* r = RecordOf(self);
    if (!r || !r->open)
        return badComponentInstance;
    constexpr int n = static_cast<int>(sizeof...(Args));
    // The block's header, the instance's slot and one slot per argument.
    long block[offsetof(ComponentParameters, params) / sizeof(long) + 1 + n] = {};
    auto* cp = reinterpret_cast<ComponentParameters*>(block);
    cp->what = Selector;
    cp->paramSize = static_cast<UInt8>(n * static_cast<int>(sizeof(long)));
    AuPutCallSlot(cp, AuCallInstanceSlot(n), r->instance);
    PutArgs(cp, std::index_sequence_for<Args...>(), args...);
    try
    {
        return r->unit.dispatch(cp, r->storage);
    }
    catch (...)
    {
        return kAudioUnitErr_FailedInitialization;
    }
}

/// A selector the dispatcher answers, its argument count and its method.
struct Answer
{
    SInt16 selector;
    int nArgs;
    AudioComponentMethod method;
};

template <SInt16 Selector, class... Args>
Answer Answering()
{
    return {Selector, static_cast<int>(sizeof...(Args)),
            reinterpret_cast<AudioComponentMethod>(&Method<Selector, Args...>)};
}

// Every selector the dispatcher answers, with the argument types of the platform's calls.
// clang-format off
const Answer kAnswers[] = {
    Answering<kComponentCanDoSelect, SInt16>(),
    Answering<kComponentVersionSelect>(),
    Answering<kAudioUnitInitializeSelect>(),
    Answering<kAudioUnitUninitializeSelect>(),
    Answering<kAudioUnitGetPropertyInfoSelect, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32*, Boolean*>(),
    Answering<kAudioUnitGetPropertySelect, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*, UInt32*>(),
    Answering<kAudioUnitSetPropertySelect, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32>(),
    Answering<kAudioUnitGetParameterSelect, AudioUnitParameterID, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue*>(),
    Answering<kAudioUnitSetParameterSelect, AudioUnitParameterID, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue, UInt32>(),
    Answering<kAudioUnitResetSelect, AudioUnitScope, AudioUnitElement>(),
    Answering<kAudioUnitAddPropertyListenerSelect, AudioUnitPropertyID, AudioUnitPropertyListenerProc, void*>(),
    Answering<kAudioUnitRemovePropertyListenerSelect, AudioUnitPropertyID, AudioUnitPropertyListenerProc>(),
    Answering<kAudioUnitRemovePropertyListenerWithUserDataSelect, AudioUnitPropertyID, AudioUnitPropertyListenerProc, void*>(),
    Answering<kAudioUnitRenderSelect, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32, AudioBufferList*>(),
    Answering<kAudioUnitAddRenderNotifySelect, AURenderCallback, void*>(),
    Answering<kAudioUnitRemoveRenderNotifySelect, AURenderCallback, void*>(),
    Answering<kAudioUnitScheduleParametersSelect, const AudioUnitParameterEvent*, UInt32>(),
    Answering<kMusicDeviceMIDIEventSelect, UInt32, UInt32, UInt32, UInt32>(),
    Answering<kMusicDeviceSysExSelect, const UInt8*, UInt32>(),
    Answering<kMusicDevicePrepareInstrumentSelect, MusicDeviceInstrumentID>(),
    Answering<kMusicDeviceReleaseInstrumentSelect, MusicDeviceInstrumentID>(),
    Answering<kMusicDeviceStartNoteSelect, MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID*, UInt32, const MusicDeviceNoteParams*>(),
    Answering<kMusicDeviceStopNoteSelect, MusicDeviceGroupID, NoteInstanceID, UInt32>(),
};
// clang-format on

const Answer* Find(SInt16 selector)
{
    for (const Answer& a : kAnswers)
        if (a.selector == selector)
            return &a;
    return nullptr;
}

} // namespace

AudioComponentPlugInInterface* AuPlugInDispatch::Create(const Unit& unit)
{
    auto* r = new (std::nothrow)
        Record{{Open, Close, &AuPlugInDispatch::Lookup, nullptr}, unit, nullptr, nullptr, false};
    return r ? &r->interface : nullptr;
}

AudioComponentMethod AuPlugInDispatch::Lookup(SInt16 selector)
{
    const Answer* a = Find(selector);
    return a ? a->method : nullptr;
}

int AuPlugInDispatch::ArgCount(SInt16 selector)
{
    const Answer* a = Find(selector);
    return a ? a->nArgs : -1;
}
