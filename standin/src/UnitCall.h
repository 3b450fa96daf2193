// SPDX-License-Identifier: MIT
// One Audio Unit call of a host: its selector and the types of its arguments. It reaches an
// instance of either kind, packed into slots for an entry function, or with its own types to the
// method that a plug-in interface gives for the selector.
#pragma once

#include "ComponentRegistry.h"

#include <AudioUnit/AudioUnit.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace standin
{

/// One argument in a long-sized slot: the value's bytes at the start of the slot.
template <class T>
long Slot(T value)
{
    static_assert(sizeof(T) <= sizeof(long), "argument wider than a slot");
    long slot = 0;
    std::memcpy(&slot, &value, sizeof(T));
    return slot;
}

/// The value at the start of a block's slot. The slots are reached through the block's address,
/// so that the one-element array of the record is not indexed past its end.
template <class T>
T FromSlot(const ComponentParameters* cp, size_t slot)
{
    T value;
    std::memcpy(&value,
                reinterpret_cast<const char*>(cp) + offsetof(ComponentParameters, params) +
                    slot * sizeof(long),
                sizeof(T));
    return value;
}

/// A call with a selector and arguments of the types Args, after the instance.
template <SInt16 Selector, class... Args>
struct UnitCall
{
    static constexpr SInt16 kSelector = Selector;
    static constexpr size_t kArgs = sizeof...(Args);
    /// The exact type of the plug-in's method for this selector: calling it through any other
    /// type would be undefined, and would pass a floating-point argument in the wrong register.
    using Method = OSStatus (*)(void* self, Args...);

    /// Sends the call to ci, whichever way it was opened. Any thread.
    static ComponentResult Send(ComponentInstance ci, Args... args)
    {
        InstanceRoute route;
        if (!RouteTo(ci, route))
            return badComponentInstance;
        if (route.plugIn)
            return ToPlugIn(route.plugIn, args...);
        return SendBlock(route, ci, Selector, {Slot(args)...});
    }

    /// The method Lookup gives for the selector; null when the plug-in does not answer it.
    static Method Find(AudioComponentPlugInInterface* plugIn)
    {
        AudioComponentMethod m = plugIn->Lookup ? plugIn->Lookup(Selector) : nullptr;
        return reinterpret_cast<Method>(m);
    }

    /// Calls the plug-in's method for the selector; badComponentSelector when it has none.
    static ComponentResult ToPlugIn(AudioComponentPlugInInterface* plugIn, Args... args)
    {
        Method m = Find(plugIn);
        return m ? m(plugIn, args...) : static_cast<ComponentResult>(badComponentSelector);
    }

    /// Reads the arguments out of a block that a host filled itself and calls the plug-in's
    /// method with them; paramErr when the block holds fewer slots than the call has arguments.
    static ComponentResult FromBlock(AudioComponentPlugInInterface* plugIn,
                                     const ComponentParameters* cp)
    {
        if (cp->paramSize < kArgs * sizeof(long))
            return paramErr;
        return Unpack(plugIn, cp, std::index_sequence_for<Args...>());
    }

private:
    template <size_t... I>
    static ComponentResult Unpack(AudioComponentPlugInInterface* plugIn,
                                  const ComponentParameters* cp, std::index_sequence<I...>)
    {
        (void)cp; // a call without arguments reads none
        return ToPlugIn(plugIn, FromSlot<Args>(cp, ArgumentSlot(I, kArgs))...);
    }
};

// Every call a host makes on a unit, with the argument types of the platform's functions.
// clang-format off
using CanDoCall = UnitCall<kComponentCanDoSelect, SInt16>;
using VersionCall = UnitCall<kComponentVersionSelect>;
using InitializeCall = UnitCall<kAudioUnitInitializeSelect>;
using UninitializeCall = UnitCall<kAudioUnitUninitializeSelect>;
using GetPropertyInfoCall = UnitCall<kAudioUnitGetPropertyInfoSelect, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32*, Boolean*>;
using GetPropertyCall = UnitCall<kAudioUnitGetPropertySelect, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*, UInt32*>;
using SetPropertyCall = UnitCall<kAudioUnitSetPropertySelect, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32>;
using GetParameterCall = UnitCall<kAudioUnitGetParameterSelect, AudioUnitParameterID, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue*>;
using SetParameterCall = UnitCall<kAudioUnitSetParameterSelect, AudioUnitParameterID, AudioUnitScope, AudioUnitElement, AudioUnitParameterValue, UInt32>;
using ResetCall = UnitCall<kAudioUnitResetSelect, AudioUnitScope, AudioUnitElement>;
using AddPropertyListenerCall = UnitCall<kAudioUnitAddPropertyListenerSelect, AudioUnitPropertyID, AudioUnitPropertyListenerProc, void*>;
using RemovePropertyListenerCall = UnitCall<kAudioUnitRemovePropertyListenerSelect, AudioUnitPropertyID, AudioUnitPropertyListenerProc>;
using RemovePropertyListenerWithUserDataCall = UnitCall<kAudioUnitRemovePropertyListenerWithUserDataSelect, AudioUnitPropertyID, AudioUnitPropertyListenerProc, void*>;
using RenderCall = UnitCall<kAudioUnitRenderSelect, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32, AudioBufferList*>;
using AddRenderNotifyCall = UnitCall<kAudioUnitAddRenderNotifySelect, AURenderCallback, void*>;
using RemoveRenderNotifyCall = UnitCall<kAudioUnitRemoveRenderNotifySelect, AURenderCallback, void*>;
using ScheduleParametersCall = UnitCall<kAudioUnitScheduleParametersSelect, const AudioUnitParameterEvent*, UInt32>;
using MIDIEventCall = UnitCall<kMusicDeviceMIDIEventSelect, UInt32, UInt32, UInt32, UInt32>;
using SysExCall = UnitCall<kMusicDeviceSysExSelect, const UInt8*, UInt32>;
using StartNoteCall = UnitCall<kMusicDeviceStartNoteSelect, MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID*, UInt32, const MusicDeviceNoteParams*>;
using StopNoteCall = UnitCall<kMusicDeviceStopNoteSelect, MusicDeviceGroupID, NoteInstanceID, UInt32>;
// clang-format on

/// Sends a block that a host filled itself to a plug-in: the selector's arguments are read out of
/// their slots and passed to its method. badComponentSelector for a selector that no call above
/// has, or that the plug-in does not answer. Any thread.
ComponentResult SendBlockToPlugIn(AudioComponentPlugInInterface* plugIn,
                                  const ComponentParameters* cp);

} // namespace standin
