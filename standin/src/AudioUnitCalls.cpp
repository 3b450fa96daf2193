// SPDX-License-Identifier: MIT
// The Audio Unit calls of a host: each packs its arguments into one slot per argument and
// dispatches its selector to the unit's entry function.
#include <AudioUnit/AudioUnit.h>

#include <cstring>
#include <vector>

namespace standin
{
ComponentResult DispatchSelector(ComponentInstance ci, SInt16 what, std::vector<long> args);
}

namespace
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

OSStatus Call(AudioUnit unit, SInt16 what, std::vector<long> args)
{
    return standin::DispatchSelector(unit, what, std::move(args));
}

} // namespace

extern "C" {

OSStatus AudioUnitInitialize(AudioUnit inUnit)
{
    return Call(inUnit, kAudioUnitInitializeSelect, {});
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit)
{
    return Call(inUnit, kAudioUnitUninitializeSelect, {});
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable)
{
    return Call(inUnit, kAudioUnitGetPropertyInfoSelect,
                {Slot(inID), Slot(inScope), Slot(inElement), Slot(outDataSize), Slot(outWritable)});
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize)
{
    return Call(inUnit, kAudioUnitGetPropertySelect,
                {Slot(inID), Slot(inScope), Slot(inElement), Slot(outData), Slot(ioDataSize)});
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize)
{
    return Call(inUnit, kAudioUnitSetPropertySelect,
                {Slot(inID), Slot(inScope), Slot(inElement), Slot(inData), Slot(inDataSize)});
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData)
{
    return Call(inUnit, kAudioUnitAddPropertyListenerSelect,
                {Slot(inID), Slot(inProc), Slot(inProcUserData)});
}

OSStatus AudioUnitRemovePropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                         AudioUnitPropertyListenerProc inProc)
{
    return Call(inUnit, kAudioUnitRemovePropertyListenerSelect, {Slot(inID), Slot(inProc)});
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData)
{
    return Call(inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect,
                {Slot(inID), Slot(inProc), Slot(inProcUserData)});
}

OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData)
{
    return Call(inUnit, kAudioUnitAddRenderNotifySelect, {Slot(inProc), Slot(inProcUserData)});
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData)
{
    return Call(inUnit, kAudioUnitRemoveRenderNotifySelect, {Slot(inProc), Slot(inProcUserData)});
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue)
{
    return Call(inUnit, kAudioUnitGetParameterSelect,
                {Slot(inID), Slot(inScope), Slot(inElement), Slot(outValue)});
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames)
{
    return Call(
        inUnit, kAudioUnitSetParameterSelect,
        {Slot(inID), Slot(inScope), Slot(inElement), Slot(inValue), Slot(inBufferOffsetInFrames)});
}

OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inEvents,
                                     UInt32 inNumParamEvents)
{
    return Call(inUnit, kAudioUnitScheduleParametersSelect,
                {Slot(inEvents), Slot(inNumParamEvents)});
}

OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData)
{
    return Call(inUnit, kAudioUnitRenderSelect,
                {Slot(ioActionFlags), Slot(inTimeStamp), Slot(inOutputBusNumber),
                 Slot(inNumberFrames), Slot(ioData)});
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement)
{
    return Call(inUnit, kAudioUnitResetSelect, {Slot(inScope), Slot(inElement)});
}

OSStatus MusicDeviceMIDIEvent(AudioUnit inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                              UInt32 inOffsetSampleFrame)
{
    return Call(inUnit, kMusicDeviceMIDIEventSelect,
                {Slot(inStatus), Slot(inData1), Slot(inData2), Slot(inOffsetSampleFrame)});
}

OSStatus MusicDeviceSysEx(AudioUnit inUnit, const UInt8* inData, UInt32 inLength)
{
    return Call(inUnit, kMusicDeviceSysExSelect, {Slot(inData), Slot(inLength)});
}

OSStatus MusicDeviceStartNote(AudioUnit inUnit, MusicDeviceInstrumentID inInstrument,
                              MusicDeviceGroupID inGroupID, NoteInstanceID* outNoteInstanceID,
                              UInt32 inOffsetSampleFrame, const MusicDeviceNoteParams* inParams)
{
    return Call(inUnit, kMusicDeviceStartNoteSelect,
                {Slot(inInstrument), Slot(inGroupID), Slot(outNoteInstanceID),
                 Slot(inOffsetSampleFrame), Slot(inParams)});
}

OSStatus MusicDeviceStopNote(AudioUnit inUnit, MusicDeviceGroupID inGroupID,
                             NoteInstanceID inNoteInstanceID, UInt32 inOffsetSampleFrame)
{
    return Call(inUnit, kMusicDeviceStopNoteSelect,
                {Slot(inGroupID), Slot(inNoteInstanceID), Slot(inOffsetSampleFrame)});
}

} // extern "C"
