// SPDX-License-Identifier: MIT
// The component dispatchers: selectors, parameter procedures, open and close, the audio
// component factory, the Carbon view.
#include "IAudioPluginAU.h"

#include "AuPlugInDispatch.h"

#include <memory>
#include <new>

namespace
{

// Status returned for any selector this unit does not handle, both when ArgCount does not know the
// selector and from the switch's default.
constexpr ComponentResult kBadSelector = badComponentSelector;

/// Whether a component selector is one CanDo answers yes to.
bool CanDo(long selector)
{
    // Yes is given for any selector inside one of three ranges: initialize to set parameter, reset
    // to remove property listener, and render to schedule parameters. Every selector value between
    // a range's ends counts, not only those handled by Dispatch.
    return (selector >= kAudioUnitInitializeSelect && selector <= kAudioUnitSetParameterSelect) ||
           (selector >= kAudioUnitResetSelect &&
            selector <= kAudioUnitRemovePropertyListenerSelect) ||
           (selector >= kAudioUnitRenderSelect && selector <= kAudioUnitScheduleParametersSelect);
}

} // namespace

/// The instance an open selector is for, or null when the block is too short to hold it.
static ComponentInstance OpenedInstance(const ComponentParameters* params)
{
    // The instance is the open call's single argument; AuCallHasArgs keeps the read inside a short
    // parameter block, and the null result makes both open paths return paramErr.
    return AuCallHasArgs(params, 1) ? AuCallArg<ComponentInstance>(params, 0, 1) : nullptr;
}

// IAudioPluginAUOpen holds this lock around CreatePlugin, so two instances opened at the same time
// are never constructed concurrently.
FwMutex& AuPluginFactoryMutex()
{
    // Created on first use and never destroyed: plugins may be opened from static destructors
    // of a host, after this module's own statics would be gone.
    static FwMutex* mutex = new FwMutex;
    return *mutex;
}

OSStatus IAudioPluginAU::Initialize()
{
    // Initialization fails with the bad-selector status while the connections are not legal, and
    // then active is left unchanged.
    if (!IsConnectionLegal())
        return kBadSelector;
    // The flag is raised first. Then every parameter goes through HandleParamChange once, so
    // processing state matches the stored values before ActivationChanged is told.
    active = true;
    for (int i = 0; i < NParams(); ++i)
        HandleParamChange(i);
    ActivationChanged(true);
    return noErr;
}

OSStatus IAudioPluginAU::Uninitialize()
{
    // Uninitialize never fails; it clears the flag and notifies in the same order Initialize uses.
    active = false;
    ActivationChanged(false);
    return noErr;
}

// Also handed out through the fast-dispatch property, so it receives the plugin as a plain pointer
// and checks it itself. Only the global scope holds parameters, and the element argument is
// ignored.
OSStatus IAudioPluginAU::GetParamProc(void* plugin, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement, AudioUnitParameterValue* outValue)
{
    auto* self = static_cast<IAudioPluginAU*>(plugin);
    if (!self)
        return badComponentInstance;
    if (scope != kAudioUnitScope_Global)
        return kAudioUnitErr_InvalidProperty;
    // The lookup and the read happen under the plugin's mutex, so a concurrent set cannot change
    // the value halfway through.
    FwMutexLock lock(self->mutex);
    const IParam* p = self->GetParam(static_cast<int>(id));
    // An id is rejected both when it is at or past NParams and when GetParam returns no parameter
    // for it.
    if (id >= static_cast<AudioUnitParameterID>(self->NParams()) || !p)
        return kAudioUnitErr_InvalidParameter;
    // The out pointer is checked only after the id, so an unknown id is reported as such even when
    // the pointer is null. For example, a parameter with range 0 to 1 that holds 1.5 reads back as
    // 1.
    if (!outValue)
        return paramErr;
    // A value defined outside its range (it is clamped on the first write) is reported at the
    // range's end, which the host can store and send back unchanged.
    const double v = p->Value();
    *outValue = static_cast<AudioUnitParameterValue>(v < p->GetMin()   ? p->GetMin()
                                                     : v > p->GetMax() ? p->GetMax()
                                                                       : v);
    return noErr;
}

// The trailing buffer-offset argument is ignored, so a value takes effect at once wherever in the
// block the host placed it.
OSStatus IAudioPluginAU::SetParamProc(void* plugin, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement, AudioUnitParameterValue value, UInt32)
{
    auto* self = static_cast<IAudioPluginAU*>(plugin);
    if (!self)
        return badComponentInstance;
    if (scope != kAudioUnitScope_Global)
        return kAudioUnitErr_InvalidProperty;
    FwMutexLock lock(self->mutex);
    IParam* p = self->GetParam(static_cast<int>(id));
    if (id >= static_cast<AudioUnitParameterID>(self->NParams()) || !p)
        return kAudioUnitErr_InvalidParameter;
    const int index = static_cast<int>(id);
    // The stored value is clamped to the parameter's range, while the editor below receives the
    // value as the host sent it.
    p->SetValueClamped(value);
    if (IPluginEditor* editor = self->GetEditor())
        editor->ValueFromHost(index, value, false);
    // HandleParamChange runs last, after both the stored value and the editor have been updated.
    self->HandleParamChange(index);
    return noErr;
}

// Handles every selector except open and close. ArgCount gives how many arguments a selector
// carries, or a negative count for selectors it does not know. The block is checked to hold that
// many before any AuCallArg read, and every case below runs under the plugin's mutex.
ComponentResult IAudioPluginAU::Dispatch(ComponentParameters* callParams)
{
    const SInt16 what = callParams->what;
    const int n = AuPlugInDispatch::ArgCount(what);
    if (n < 0)
        return kBadSelector;
    if (!AuCallHasArgs(callParams, n))
        return paramErr;
    FwMutexLock lock(mutex);
    switch (what)
    {
    case kComponentCanDoSelect:
        // The reply is 1 or 0 as the result value, not a status code.
        return CanDo(static_cast<SInt16>(AuCallArg<long>(callParams, 0, 1))) ? 1 : 0;
    case kComponentVersionSelect:
        // The version is returned directly as the component result.
        return GetPluginVersion(false);
    case kAudioUnitInitializeSelect:
        return Initialize();
    case kAudioUnitUninitializeSelect:
        return Uninitialize();
    case kAudioUnitGetPropertyInfoSelect:
    {
        // For an info request GetProperty gets no data pointer, so it only fills size and
        // writability. Those are then copied to whichever out pointers the host supplied.
        UInt32 size = 0;
        Boolean writable = false;
        OSStatus r =
            GetProperty(AuCallArg<AudioUnitPropertyID>(callParams, 0, 5),
                        AuCallArg<AudioUnitScope>(callParams, 1, 5),
                        AuCallArg<AudioUnitElement>(callParams, 2, 5), &size, &writable, nullptr);
        if (auto* outSize = AuCallArg<UInt32*>(callParams, 3, 5))
            *outSize = size;
        if (auto* outWritable = AuCallArg<Boolean*>(callParams, 4, 5))
            *outWritable = writable;
        return r;
    }
    case kAudioUnitGetPropertySelect:
    {
        void* data = AuCallArg<void*>(callParams, 3, 5);
        auto* ioSize = AuCallArg<UInt32*>(callParams, 4, 5);
        // Without the size of the caller's buffer nothing may be written into it.
        if (data && !ioSize)
            return kAudioUnitErr_InvalidPropertyValue;
        // The local size carries the buffer's capacity in, and GetProperty replaces it with the
        // property's size. For example, a 4-byte buffer asked for an 8-byte Float64 gets r
        // invalid, and the host's 4 is left as it was.
        UInt32 size = ioSize ? *ioSize : 0;
        OSStatus r =
            GetProperty(AuCallArg<AudioUnitPropertyID>(callParams, 0, 5),
                        AuCallArg<AudioUnitScope>(callParams, 1, 5),
                        AuCallArg<AudioUnitElement>(callParams, 2, 5), &size, nullptr, data);
        // A buffer too small for the property keeps the caller's size as it was.
        if (ioSize && r != kAudioUnitErr_InvalidPropertyValue)
            *ioSize = size;
        return r;
    }
    case kAudioUnitSetPropertySelect:
        // Data and size are passed through as given; any size check is left to SetProperty.
        return SetProperty(AuCallArg<AudioUnitPropertyID>(callParams, 0, 5),
                           AuCallArg<AudioUnitScope>(callParams, 1, 5),
                           AuCallArg<AudioUnitElement>(callParams, 2, 5),
                           AuCallArg<const void*>(callParams, 3, 5),
                           AuCallArg<UInt32>(callParams, 4, 5));
    case kAudioUnitGetParameterSelect:
        // Both parameter selectors go through the same procedures that fast dispatch hands out, so
        // either path validates in the same way.
        return GetParamProc(this, AuCallArg<AudioUnitParameterID>(callParams, 0, 4),
                            AuCallArg<AudioUnitScope>(callParams, 1, 4),
                            AuCallArg<AudioUnitElement>(callParams, 2, 4),
                            AuCallArg<AudioUnitParameterValue*>(callParams, 3, 4));
    case kAudioUnitSetParameterSelect:
        return SetParamProc(this, AuCallArg<AudioUnitParameterID>(callParams, 0, 5),
                            AuCallArg<AudioUnitScope>(callParams, 1, 5),
                            AuCallArg<AudioUnitElement>(callParams, 2, 5),
                            AuCallArg<AudioUnitParameterValue>(callParams, 3, 5),
                            AuCallArg<UInt32>(callParams, 4, 5));
    case kAudioUnitResetSelect:
        // A reset clears every tail, the bypass path's too.
        ClearBypassDelay();
        // The bypass delay is cleared before HandleReset runs.
        HandleReset();
        return noErr;
    case kAudioUnitAddPropertyListenerSelect:
    {
        // A property and procedure pair that is already present is not added again, even with
        // different user data. For example, adding X with user data a and then X with b keeps only
        // a.
        PropertyListener l{AuCallArg<AudioUnitPropertyID>(callParams, 0, 3),
                           AuCallArg<AudioUnitPropertyListenerProc>(callParams, 1, 3),
                           AuCallArg<void*>(callParams, 2, 3)};
        if (!l.listenerProc)
            return paramErr;
        for (const PropertyListener& x : propertyListeners)
            if (x.propID == l.propID && x.listenerProc == l.listenerProc)
                return noErr;
        propertyListeners.push_back(l);
        return noErr;
    }
    case kAudioUnitRemovePropertyListenerSelect:
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    {
        // Both remove selectors share this code. The plain one carries two arguments and matches
        // any user data; the other carries three and also requires equal user data. Only the first
        // matching entry is erased.
        const int argc = what == kAudioUnitRemovePropertyListenerSelect ? 2 : 3;
        auto id = AuCallArg<AudioUnitPropertyID>(callParams, 0, argc);
        auto proc = AuCallArg<AudioUnitPropertyListenerProc>(callParams, 1, argc);
        const bool matchUserData = argc == 3;
        void* userData = matchUserData ? AuCallArg<void*>(callParams, 2, 3) : nullptr;
        for (size_t i = 0; i < propertyListeners.size(); ++i)
        {
            const PropertyListener& x = propertyListeners[i];
            if (x.propID == id && x.listenerProc == proc &&
                (!matchUserData || x.userData == userData))
            {
                propertyListeners.erase(propertyListeners.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        }
        return noErr;
    }
    case kAudioUnitRenderSelect:
        // Arguments are read in call order: action flags, timestamp, bus number, frame count and
        // buffer list.
        return Render(AuCallArg<AudioUnitRenderActionFlags*>(callParams, 0, 5),
                      AuCallArg<const AudioTimeStamp*>(callParams, 1, 5),
                      AuCallArg<UInt32>(callParams, 2, 5), AuCallArg<UInt32>(callParams, 3, 5),
                      AuCallArg<AudioBufferList*>(callParams, 4, 5));
    case kAudioUnitAddRenderNotifySelect:
    {
        // Notifications are appended without a duplicate check, so one callback registered twice
        // is stored twice. Removal below erases the first entry with a matching procedure,
        // whatever its user data.
        RenderNotify r{AuCallArg<AURenderCallback>(callParams, 0, 2),
                       AuCallArg<void*>(callParams, 1, 2)};
        if (!r.proc)
            return paramErr;
        renderNotify.push_back(r);
        return noErr;
    }
    case kAudioUnitRemoveRenderNotifySelect:
    {
        auto proc = AuCallArg<AURenderCallback>(callParams, 0, 2);
        for (size_t i = 0; i < renderNotify.size(); ++i)
            if (renderNotify[i].proc == proc)
            {
                renderNotify.erase(renderNotify.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        return noErr;
    }
    case kAudioUnitScheduleParametersSelect:
    {
        auto* events = AuCallArg<const AudioUnitParameterEvent*>(callParams, 0, 2);
        auto count = AuCallArg<UInt32>(callParams, 1, 2);
        // A null event list is accepted only when the count is zero.
        if (!events && count > 0)
            return paramErr;
        for (UInt32 i = 0; i < count; ++i)
        {
            const AudioUnitParameterEvent& e = events[i];
            // Only immediate events are applied, and others are skipped without error. The first
            // failing event stops the batch, and the events before it stay applied.
            if (e.eventType != kParameterEvent_Immediate)
                continue;
            OSStatus r =
                SetParamProc(this, e.parameter, e.scope, e.element, e.eventValues.immediate.value,
                             e.eventValues.immediate.bufferOffset);
            if (r != noErr)
                return r;
        }
        return noErr;
    }
    case kMusicDeviceMIDIEventSelect:
    {
        IMidiMsg msg;
        // The arguments are status, data1, data2, then the sample offset; the three message bytes
        // keep only their low 8 bits.
        msg.offset = static_cast<int>(AuCallArg<UInt32>(callParams, 3, 4));
        msg.status = static_cast<uint8_t>(AuCallArg<UInt32>(callParams, 0, 4));
        msg.data1 = static_cast<uint8_t>(AuCallArg<UInt32>(callParams, 1, 4));
        msg.data2 = static_cast<uint8_t>(AuCallArg<UInt32>(callParams, 2, 4));
        HandleMidi(msg);
        return noErr;
    }
    case kMusicDeviceSysExSelect:
    {
        ISysEx sysex;
        // The SysEx selector carries no offset, so the message is placed at the start of the
        // block.
        sysex.offset = 0;
        sysex.data = AuCallArg<const UInt8*>(callParams, 0, 2);
        sysex.size = static_cast<int>(AuCallArg<UInt32>(callParams, 1, 2));
        HandleSysEx(sysex);
        return noErr;
    }
    case kMusicDevicePrepareInstrumentSelect:
    case kMusicDeviceReleaseInstrumentSelect:
    case kMusicDeviceStopNoteSelect:
        // These note-management selectors are accepted and do nothing.
        return noErr;
    case kMusicDeviceStartNoteSelect:
    {
        // No note is started; the pitch is reported back as the note instance id, so pitch 60
        // yields id 60.
        auto* outNote = AuCallArg<NoteInstanceID*>(callParams, 2, 5);
        auto* note = AuCallArg<const MusicDeviceNoteParams*>(callParams, 4, 5);
        if (outNote && note)
            *outNote = static_cast<NoteInstanceID>(note->mPitch);
        return noErr;
    }
    default:
        return kBadSelector;
    }
}

// Creates the plugin under the factory mutex, prepares it for the host and binds it to the
// component instance. The unique_ptr owns it until every step has run, and the out pointer is
// nulled first so a failure leaves the caller nothing to free.
ComponentResult IAudioPluginAUOpen(ComponentInstance ci, IAudioPluginAU** outPlugin)
{
    *outPlugin = nullptr;
    std::unique_ptr<IAudioPluginAU> created;
    {
        FwMutexLock factoryLock(AuPluginFactoryMutex());
        created.reset(CreatePlugin());
    }
    // A null result from CreatePlugin is reported as out of memory.
    if (!created)
        return memFullErr;
    created->PrepareForHost();
    created->DropEmptyPresets();
    created->SetComponentInstance(ci);
    // Code that has only the instance (a connection's fast render, the view factory) finds the
    // plugin in its storage.
    SetComponentInstanceStorage(ci, reinterpret_cast<Handle>(created.get()));
    *outPlugin = created.release();
    return noErr;
}

void IAudioPluginAUClose(IAudioPluginAU* plugin)
{
    // Null is ignored, so closing after a failed open does nothing. Connections are cleared before
    // the plugin is deleted.
    if (!plugin)
        return;
    plugin->ClearConnections();
    delete plugin;
}

// Entry for component hosts: storage is the pointer that IAudioPluginAUOpen placed in the instance
// storage.
ComponentResult IAudioPluginAUEntry(ComponentParameters* params, void* storage)
{
    if (!params)
        return paramErr;
    auto* plugin = static_cast<IAudioPluginAU*>(storage);
    // No exception may reach the host: a failed allocation becomes a status code.
    try
    {
        switch (params->what)
        {
        case kComponentOpenSelect:
        {
            ComponentInstance ci = OpenedInstance(params);
            if (!ci)
                return paramErr;
            IAudioPluginAU* opened = nullptr;
            // The out pointer is dropped here; later calls reach the plugin through the instance
            // storage that open set.
            return IAudioPluginAUOpen(ci, &opened);
        }
        case kComponentCloseSelect:
            IAudioPluginAUClose(plugin);
            return noErr;
        default:
            // Any selector arriving without a plugin, such as after a failed open, is refused.
            if (!plugin)
                return badComponentInstance;
            return plugin->Dispatch(params);
        }
    }
    catch (const std::bad_alloc&)
    {
        return memFullErr;
    }
    catch (...)
    {
        // Any other exception becomes a failed-initialization status.
        return kAudioUnitErr_FailedInitialization;
    }
}

namespace
{

// The opened plugin becomes the storage passed back to the entry and to ClosePlugIn; it is null
// when the open failed.
OSStatus OpenPlugIn(AudioComponentInstance instance, void** outStorage)
{
    IAudioPluginAU* plugin = nullptr;
    const OSStatus result =
        IAudioPluginAUOpen(reinterpret_cast<ComponentInstance>(instance), &plugin);
    *outStorage = plugin;
    return result;
}

void ClosePlugIn(void* storage)
{
    IAudioPluginAUClose(static_cast<IAudioPluginAU*>(storage));
}

} // namespace

AudioComponentPlugInInterface* IAudioPluginAUFactory(const AudioComponentDescription*)
{
    // The table is built once. It pairs open, the shared selector entry and close, so audio
    // component hosts reach the same Dispatch as component hosts.
    static const AuPlugInDispatch::Unit unit{OpenPlugIn, IAudioPluginAUEntry, ClosePlugIn};
    return AuPlugInDispatch::Create(unit);
}

namespace
{

/// What the Carbon view keeps between its selectors.
struct CarbonViewRecord
{
    // The view's own component instance, stored at open.
    ComponentInstance viewInstance;
    // The unit whose editor this view opened. It is null until the create selector succeeds, and
    // close checks it before closing the editor.
    IAudioPluginAU* plugin;
};

} // namespace

ComponentResult IAudioPluginAUCarbonViewEntry(ComponentParameters* params, void* storage)
{
    if (!params)
        return paramErr;
    auto* record = static_cast<CarbonViewRecord*>(storage);
    try
    {
        switch (params->what)
        {
        case kComponentOpenSelect:
        {
            ComponentInstance ci = OpenedInstance(params);
            if (!ci)
                return paramErr;
            // Open allocates the record and stores it in the view instance; close deletes it.
            SetComponentInstanceStorage(
                ci, reinterpret_cast<Handle>(new CarbonViewRecord{ci, nullptr}));
            return noErr;
        }
        case kComponentCloseSelect:
            if (record)
            {
                // The editor is closed only when a create call has bound a plugin to this view.
                if (record->plugin && record->plugin->GetEditor())
                    record->plugin->GetEditor()->CloseEditorView();
                delete record;
            }
            return noErr;
        case kAudioUnitCarbonViewCreateSelect:
        {
            // (view, edited unit, window, parent control, location, size, out control)
            if (!record || !AuCallHasArgs(params, 7))
                return badComponentSelector;
            auto unit = AuCallArg<AudioUnit>(params, 1, 7);
            // The edited unit's storage holds the plugin pointer set when that unit was opened.
            auto* plugin = reinterpret_cast<IAudioPluginAU*>(GetComponentInstanceStorage(unit));
            if (!plugin || !plugin->GetEditor())
                return badComponentSelector;
            record->plugin = plugin;
            // Only the window and parent control are passed to the editor; the location and size
            // arguments are not read.
            void* control = plugin->GetEditor()->OpenLegacyEditorView(
                AuCallArg<void*>(params, 2, 7), AuCallArg<void*>(params, 3, 7));
            if (auto** outControl = AuCallArg<void**>(params, 6, 7))
                *outControl = control;
            return noErr;
        }
        default:
            return badComponentSelector;
        }
    }
    catch (...)
    {
        // Every exception in the view entry, whatever its kind, becomes memFullErr.
        return memFullErr;
    }
}
