// SPDX-License-Identifier: MIT
// Audio Unit components: types, component selectors, error codes, callbacks and the calls a host
// makes on a unit. Each call reaches the unit the way it was registered: packed into a component
// parameter block for its entry function, or with its own argument types to the method its
// plug-in interface gives for the selector.
#pragma once

#include <AudioUnit/AudioComponent.h>
#include <CoreAudio/CoreAudioTypes.h>
#include <CoreServices/Components.h>

#ifdef __cplusplus
extern "C" {
#endif

// The same handle that AudioComponentInstanceNew returns, since AudioComponentInstance and
// AudioUnit are both ComponentInstance, is the first argument of every call declared below.
typedef ComponentInstance AudioUnit;
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
// Parameter values cross this interface as 32-bit floats, so a parameter kept as a double on the
// unit's side is narrowed to Float32 whenever it passes through these calls.
typedef Float32 AudioUnitParameterValue;
// A bit set built from the render action flags below; one word can carry several of them at once.
typedef UInt32 AudioUnitRenderActionFlags;

enum
{
    // Each type packs four characters big-endian, the same packing as identity_detail::FourCC, so
    // "aufx" in SubraIdentity::kComponentType packs to 0x61756678, kAudioUnitType_Effect.
    kAudioUnitType_Output = 0x61756f75,          // 'auou'
    kAudioUnitType_MusicDevice = 0x61756d75,     // 'aumu'
    kAudioUnitType_MusicEffect = 0x61756d66,     // 'aumf'
    kAudioUnitType_FormatConverter = 0x61756663, // 'aufc'
    kAudioUnitType_Effect = 0x61756678,          // 'aufx'
    kAudioUnitType_Mixer = 0x61756d78,           // 'aumx'
    kAudioUnitType_Panner = 0x6175706e,          // 'aupn'
    kAudioUnitType_Generator = 0x6175676e,       // 'augn'
    kAudioUnitType_OfflineEffect = 0x61756f6c,   // 'auol'
};

enum
{
    // A scope and an element together address a property or parameter; the same pair of fields
    // appears in AudioUnitParameter, AudioUnitProperty and AudioUnitParameterEvent.
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
    kAudioUnitScope_Group = 3,
    kAudioUnitScope_Part = 4,
    kAudioUnitScope_Note = 5,
    kAudioUnitScope_Layer = 6,
    kAudioUnitScope_LayerItem = 7,
};

enum
{
    // Every flag is a single bit, starting at bit 2, so flags combine with OR: PreRender |
    // OutputIsSilence is 4 + 16 = 0x14.
    kAudioUnitRenderAction_PreRender = 1U << 2,
    kAudioUnitRenderAction_PostRender = 1U << 3,
    kAudioUnitRenderAction_OutputIsSilence = 1U << 4,
    kAudioOfflineUnitRenderAction_Preflight = 1U << 5,
    kAudioOfflineUnitRenderAction_Render = 1U << 6,
    kAudioOfflineUnitRenderAction_Complete = 1U << 7,
    kAudioUnitRenderAction_PostRenderError = 1U << 8,
    kAudioUnitRenderAction_DoNotCheckRenderArgs = 1U << 9,
};

enum
{
    // All codes are negative OSStatus values and the numbering has gaps, so a result must be
    // compared against a named code and not against a range.
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_NoConnection = -10876,
    kAudioUnitErr_FailedInitialization = -10875,
    kAudioUnitErr_TooManyFramesToProcess = -10874,
    kAudioUnitErr_InvalidFile = -10871,
    kAudioUnitErr_FormatNotSupported = -10868,
    kAudioUnitErr_Uninitialized = -10867,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_PropertyNotWritable = -10865,
    kAudioUnitErr_CannotDoInCurrentContext = -10863,
    kAudioUnitErr_InvalidPropertyValue = -10851,
    kAudioUnitErr_PropertyNotInUse = -10850,
    kAudioUnitErr_Initialized = -10849,
    kAudioUnitErr_InvalidOfflineRender = -10848,
    kAudioUnitErr_Unauthorized = -10847,
};

/// Component selectors of the Audio Unit calls.
enum
{
    // These are the selectors a plug-in interface's Lookup receives as its SInt16 argument; some
    // values, such as 0x0008, have no selector in this list.
    kAudioUnitRange = 0x0000,
    kAudioUnitInitializeSelect = 0x0001,
    kAudioUnitUninitializeSelect = 0x0002,
    kAudioUnitGetPropertyInfoSelect = 0x0003,
    kAudioUnitGetPropertySelect = 0x0004,
    kAudioUnitSetPropertySelect = 0x0005,
    kAudioUnitGetParameterSelect = 0x0006,
    kAudioUnitSetParameterSelect = 0x0007,
    kAudioUnitResetSelect = 0x0009,
    kAudioUnitAddPropertyListenerSelect = 0x000A,
    kAudioUnitRemovePropertyListenerSelect = 0x000B,
    kAudioUnitRenderSelect = 0x000E,
    kAudioUnitAddRenderNotifySelect = 0x000F,
    kAudioUnitRemoveRenderNotifySelect = 0x0010,
    kAudioUnitScheduleParametersSelect = 0x0011,
    kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012,
    kAudioUnitComplexRenderSelect = 0x0013,
    kAudioUnitProcessSelect = 0x0014,
    kAudioUnitProcessMultipleSelect = 0x0015,
};

// The arguments match AudioUnitRender's, except that the first one is the registrant's inRefCon
// and not a unit; this is the callback type that AudioUnitAddRenderNotify and
// AURenderCallbackStruct carry.
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                     UInt32 inNumberFrames, AudioBufferList* ioData);
// The listener receives only the unit and the property's address, not the new value, so it has to
// read the value back with AudioUnitGetProperty.
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit,
                                              AudioUnitPropertyID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement);

/// Fast-dispatch procedures: called directly with the unit's instance storage.
typedef OSStatus (*AudioUnitGetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue* outValue);
// Each fast-dispatch procedure mirrors the public call of the same name, with the instance storage
// taking the place of the AudioUnit handle.
typedef OSStatus (*AudioUnitSetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue inValue,
                                              UInt32 inBufferOffsetInFrames);
typedef OSStatus (*AudioUnitRenderProc)(void* inComponentStorage,
                                        AudioUnitRenderActionFlags* ioActionFlags,
                                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                        UInt32 inNumberFrames, AudioBufferList* ioData);

// The event type says which member of eventValues holds data: Immediate uses immediate and Ramped
// uses ramp.
typedef UInt32 AUParameterEventType;
enum
{
    kParameterEvent_Immediate = 1,
    kParameterEvent_Ramped = 2,
};

struct AudioUnitParameterEvent
{
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    union
    {
        struct
        {
            // The ramp's start offset is signed, unlike an immediate event's bufferOffset, so a
            // ramp can begin before the current buffer.
            SInt32 startBufferOffset;
            // Over this many frames the value moves from startValue to endValue.
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct
        {
            UInt32 bufferOffset;
            AudioUnitParameterValue value;
        } immediate;
    } eventValues;
};
typedef struct AudioUnitParameterEvent AudioUnitParameterEvent;

OSStatus AudioUnitInitialize(AudioUnit inUnit);
OSStatus AudioUnitUninitialize(AudioUnit inUnit);
// Reports the property's size and whether it is writable, so that a caller can size its buffer
// before calling AudioUnitGetProperty.
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable);
// ioDataSize goes in as the buffer's capacity and comes back as the number of bytes written.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData);
OSStatus AudioUnitRemovePropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                         AudioUnitPropertyListenerProc inProc);
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData);
// The callback is registered together with its user data, and the matching remove call needs the
// same pair.
OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData);
OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
// Reads inNumParamEvents records from inEvents; each record names its own scope, element and
// parameter.
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inEvents,
                                     UInt32 inNumParamEvents);
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData);
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);

#ifdef __cplusplus
}
#endif
