// SPDX-License-Identifier: MIT
// The Audio Unit calls of a host: each sends its selector and arguments to the unit, packed into
// slots for a Component Manager entry or with their own types to a plug-in's method.
#include "UnitCall.h"

using namespace standin;

namespace
{

/// Reads a hand-filled block for one call and sends it to a plug-in.
struct BlockReader
{
    // Selector this reader answers; SendBlockToPlugIn compares it against the block's `what`
    // field.
    SInt16 selector;
    // The call type's FromBlock: it takes the arguments from the hand-filled block and calls the
    // plug-in with them.
    ComponentResult (*send)(AudioComponentPlugInInterface* plugIn, const ComponentParameters* cp);
};

// Pairs a call type's kSelector with its FromBlock, so each table entry needs only the type name;
// any type listed must provide both static members.
template <class Call>
constexpr BlockReader ReaderOf()
{
    return {Call::kSelector, &Call::FromBlock};
}

// Searched from the top by SendBlockToPlugIn, so if two types ever shared a selector the earlier
// one would win. A call type missing from this table cannot be reached through a block. CanDoCall
// and VersionCall appear only here: this file declares no host function that sends them.
constexpr BlockReader kBlockReaders[] = {
    ReaderOf<CanDoCall>(),
    ReaderOf<VersionCall>(),
    ReaderOf<InitializeCall>(),
    ReaderOf<UninitializeCall>(),
    ReaderOf<GetPropertyInfoCall>(),
    ReaderOf<GetPropertyCall>(),
    ReaderOf<SetPropertyCall>(),
    ReaderOf<GetParameterCall>(),
    ReaderOf<SetParameterCall>(),
    ReaderOf<ResetCall>(),
    ReaderOf<AddPropertyListenerCall>(),
    ReaderOf<RemovePropertyListenerCall>(),
    ReaderOf<RemovePropertyListenerWithUserDataCall>(),
    ReaderOf<RenderCall>(),
    ReaderOf<AddRenderNotifyCall>(),
    ReaderOf<RemoveRenderNotifyCall>(),
    ReaderOf<ScheduleParametersCall>(),
    ReaderOf<MIDIEventCall>(),
    ReaderOf<SysExCall>(),
    ReaderOf<StartNoteCall>(),
    ReaderOf<StopNoteCall>(),
};

} // namespace

// Linear scan over the table; the first reader whose selector equals cp->what sends the block. cp
// must not be null, since it is dereferenced on every pass.
ComponentResult standin::SendBlockToPlugIn(AudioComponentPlugInInterface* plugIn,
                                           const ComponentParameters* cp)
{
    for (const BlockReader& r : kBlockReaders)
        if (r.selector == cp->what)
            return r.send(plugIn, cp);
    // Reached only when no listed call type matches, so an unknown selector is answered here
    // without the plug-in being touched.
    return badComponentSelector;
}

extern "C" {

// Each host function below hands its arguments unchanged to the Send of the call type with the
// matching name; any checking of those arguments is left to Send.
OSStatus AudioUnitInitialize(AudioUnit inUnit)
{
    return InitializeCall::Send(inUnit);
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit)
{
    return UninitializeCall::Send(inUnit);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable)
{
    return GetPropertyInfoCall::Send(inUnit, inID, inScope, inElement, outDataSize, outWritable);
}

// ioDataSize is passed through as the same pointer, so whatever Send or the unit writes to it
// reaches the caller directly.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize)
{
    return GetPropertyCall::Send(inUnit, inID, inScope, inElement, outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize)
{
    return SetPropertyCall::Send(inUnit, inID, inScope, inElement, inData, inDataSize);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData)
{
    return AddPropertyListenerCall::Send(inUnit, inID, inProc, inProcUserData);
}

OSStatus AudioUnitRemovePropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                         AudioUnitPropertyListenerProc inProc)
{
    return RemovePropertyListenerCall::Send(inUnit, inID, inProc);
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData)
{
    return RemovePropertyListenerWithUserDataCall::Send(inUnit, inID, inProc, inProcUserData);
}

OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData)
{
    return AddRenderNotifyCall::Send(inUnit, inProc, inProcUserData);
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData)
{
    return RemoveRenderNotifyCall::Send(inUnit, inProc, inProcUserData);
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue)
{
    return GetParameterCall::Send(inUnit, inID, inScope, inElement, outValue);
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames)
{
    // The frame offset goes last, after the value, in the same order as the host function's own
    // parameters.
    return SetParameterCall::Send(inUnit, inID, inScope, inElement, inValue,
                                  inBufferOffsetInFrames);
}

OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inEvents,
                                     UInt32 inNumParamEvents)
{
    return ScheduleParametersCall::Send(inUnit, inEvents, inNumParamEvents);
}

OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData)
{
    // The buffer list and action flags are passed as pointers, so the unit renders into and
    // updates the caller's own storage.
    return RenderCall::Send(inUnit, ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames,
                            ioData);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement)
{
    return ResetCall::Send(inUnit, inScope, inElement);
}

// The music-device calls take the same AudioUnit handle, and their call types are also in
// kBlockReaders, so they can arrive either way.
OSStatus MusicDeviceMIDIEvent(AudioUnit inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                              UInt32 inOffsetSampleFrame)
{
    return MIDIEventCall::Send(inUnit, inStatus, inData1, inData2, inOffsetSampleFrame);
}

OSStatus MusicDeviceSysEx(AudioUnit inUnit, const UInt8* inData, UInt32 inLength)
{
    return SysExCall::Send(inUnit, inData, inLength);
}

OSStatus MusicDeviceStartNote(AudioUnit inUnit, MusicDeviceInstrumentID inInstrument,
                              MusicDeviceGroupID inGroupID, NoteInstanceID* outNoteInstanceID,
                              UInt32 inOffsetSampleFrame, const MusicDeviceNoteParams* inParams)
{
    // outNoteInstanceID is passed straight through, so any note instance written by the unit lands
    // in the caller's variable.
    return StartNoteCall::Send(inUnit, inInstrument, inGroupID, outNoteInstanceID,
                               inOffsetSampleFrame, inParams);
}

OSStatus MusicDeviceStopNote(AudioUnit inUnit, MusicDeviceGroupID inGroupID,
                             NoteInstanceID inNoteInstanceID, UInt32 inOffsetSampleFrame)
{
    return StopNoteCall::Send(inUnit, inGroupID, inNoteInstanceID, inOffsetSampleFrame);
}

} // extern "C"
