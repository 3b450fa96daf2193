// SPDX-License-Identifier: MIT
// Audio Unit property identifiers and the records their values use (LP64 layouts).
#pragma once

#include <AudioUnit/AUComponent.h>
#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

// These identifiers are the AudioUnitPropertyID passed to the property calls in AUComponent.h; the
// numbering has gaps, and the music-device property starts at 1000, away from the general ones.
enum
{
    kAudioUnitProperty_ClassInfo = 0,
    kAudioUnitProperty_MakeConnection = 1,
    kAudioUnitProperty_SampleRate = 2,
    // ParameterList is an array of AudioUnitParameterID; ParameterInfo returns one
    // AudioUnitParameterInfo, with the parameter's ID given as the element.
    kAudioUnitProperty_ParameterList = 3,
    kAudioUnitProperty_ParameterInfo = 4,
    // The element names the selector, and the data is the matching fast-dispatch procedure pointer
    // from AUComponent.h.
    kAudioUnitProperty_FastDispatch = 5,
    kAudioUnitProperty_CPULoad = 6,
    kAudioUnitProperty_StreamFormat = 8,
    kAudioUnitProperty_ElementCount = 11,
    kAudioUnitProperty_Latency = 12,
    // The value is an array of AUChannelInfo, one entry for each supported input and output
    // pairing.
    kAudioUnitProperty_SupportedNumChannels = 13,
    kAudioUnitProperty_MaximumFramesPerSlice = 14,
    kAudioUnitProperty_ParameterValueStrings = 16,
    kAudioUnitProperty_GetUIComponentList = 18,
    kAudioUnitProperty_AudioChannelLayout = 19,
    kAudioUnitProperty_TailTime = 20,
    kAudioUnitProperty_BypassEffect = 21,
    kAudioUnitProperty_LastRenderError = 22,
    // Takes an AURenderCallbackStruct that supplies the input bus's audio.
    kAudioUnitProperty_SetRenderCallback = 23,
    // FactoryPresets, CurrentPreset and PresentPreset are described with the AUPreset record
    // below.
    kAudioUnitProperty_FactoryPresets = 24,
    kAudioUnitProperty_RenderQuality = 26,
    // The value is a HostCallbackInfo.
    kAudioUnitProperty_HostCallbacks = 27,
    kAudioUnitProperty_CurrentPreset = 28,
    kAudioUnitProperty_InPlaceProcessing = 29,
    kAudioUnitProperty_ElementName = 30,
    // The value is an AudioUnitCocoaViewInfo.
    kAudioUnitProperty_CocoaUI = 31,
    kAudioUnitProperty_SupportedChannelLayoutTags = 32,
    // These three use AudioUnitParameterStringFromValue, AudioUnitParameterValueFromString and
    // AudioUnitParameterNameInfo.
    kAudioUnitProperty_ParameterStringFromValue = 33,
    kAudioUnitProperty_ParameterIDName = 34,
    kAudioUnitProperty_ParameterClumpName = 35,
    kAudioUnitProperty_PresentPreset = 36,
    kAudioUnitProperty_OfflineRender = 37,
    kAudioUnitProperty_ParameterValueFromString = 38,
    kAudioUnitProperty_IconLocation = 39,
    kAudioUnitProperty_PresentationLatency = 40,
    kAudioUnitProperty_DependentParameters = 45,
    kAudioUnitProperty_AUHostIdentifier = 46,
    kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
    kAudioUnitProperty_MIDIOutputCallback = 48,
    kAudioUnitProperty_InputSamplesInOutput = 49,
    kAudioUnitProperty_ClassInfoFromDocument = 50,
    kAudioUnitProperty_ShouldAllocateBuffer = 51,
    kAudioUnitProperty_FrequencyResponse = 52,
    kAudioUnitProperty_ParameterHistoryInfo = 53,
    kAudioUnitProperty_NickName = 54,
    kMusicDeviceProperty_InstrumentCount = 1000,
};

/// Source of an input bus: another unit's output bus.
struct AudioUnitConnection
{
    AudioUnit sourceAudioUnit;
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
};
typedef struct AudioUnitConnection AudioUnitConnection;

struct AURenderCallbackStruct
{
    AURenderCallback inputProc;
    void* inputProcRefCon;
};
typedef struct AURenderCallbackStruct AURenderCallbackStruct;

struct AUChannelInfo
{
    // Both counts are signed 16-bit integers, so an entry can hold negative counts.
    SInt16 inChannels;
    SInt16 outChannels;
};
typedef struct AUChannelInfo AUChannelInfo;

struct AUPreset
{
    SInt32 presetNumber;
    CFStringRef presetName;
};
typedef struct AUPreset AUPreset;

typedef UInt32 AudioUnitParameterUnit;
enum
{
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_Percent = 3,
    kAudioUnitParameterUnit_Seconds = 4,
    kAudioUnitParameterUnit_SampleFrames = 5,
    kAudioUnitParameterUnit_Phase = 6,
    kAudioUnitParameterUnit_Rate = 7,
    kAudioUnitParameterUnit_Hertz = 8,
    kAudioUnitParameterUnit_Cents = 9,
    kAudioUnitParameterUnit_RelativeSemiTones = 10,
    kAudioUnitParameterUnit_MIDINoteNumber = 11,
    kAudioUnitParameterUnit_MIDIController = 12,
    kAudioUnitParameterUnit_Decibels = 13,
    kAudioUnitParameterUnit_LinearGain = 14,
    kAudioUnitParameterUnit_Degrees = 15,
    kAudioUnitParameterUnit_EqualPowerCrossfade = 16,
    kAudioUnitParameterUnit_MixerFaderCurve1 = 17,
    kAudioUnitParameterUnit_Pan = 18,
    kAudioUnitParameterUnit_Meters = 19,
    kAudioUnitParameterUnit_AbsoluteCents = 20,
    kAudioUnitParameterUnit_Octaves = 21,
    kAudioUnitParameterUnit_BPM = 22,
    kAudioUnitParameterUnit_Beats = 23,
    kAudioUnitParameterUnit_Milliseconds = 24,
    kAudioUnitParameterUnit_Ratio = 25,
    kAudioUnitParameterUnit_CustomUnit = 26,
};

typedef UInt32 AudioUnitParameterOptions;
enum
{
    // This bit stands apart from the others, which all lie between bit 20 and bit 31.
    kAudioUnitParameterFlag_CFNameRelease = 1U << 4,
    kAudioUnitParameterFlag_HasClump = 1U << 20,
    kAudioUnitParameterFlag_HasName = 1U << 21,
    kAudioUnitParameterFlag_DisplayLogarithmic = 1U << 22,
    kAudioUnitParameterFlag_IsHighResolution = 1U << 23,
    kAudioUnitParameterFlag_NonRealTime = 1U << 24,
    kAudioUnitParameterFlag_CanRamp = 1U << 25,
    kAudioUnitParameterFlag_ExpertMode = 1U << 26,
    kAudioUnitParameterFlag_HasCFNameString = 1U << 27,
    kAudioUnitParameterFlag_IsGlobalMeta = 1U << 28,
    kAudioUnitParameterFlag_IsElementMeta = 1U << 29,
    kAudioUnitParameterFlag_IsReadable = 1U << 30,
    // The U suffix matters here: shifting a signed 1 into bit 31 would overflow int.
    kAudioUnitParameterFlag_IsWritable = 1U << 31,
};

struct AudioUnitParameterInfo
{
    // The name has a fixed 52-character array; for a longer name, cfNameString is set together
    // with HasCFNameString, and CFNameRelease controls whether that string is released.
    char name[52];
    CFStringRef unitName;
    // Read only when HasClump is set in flags; kAudioUnitClumpID_System below is clump 0.
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    // A bit set of the parameter flags above: a parameter that is both readable and writable
    // carries (1U << 30) | (1U << 31), which is 0xC0000000.
    AudioUnitParameterOptions flags;
};
typedef struct AudioUnitParameterInfo AudioUnitParameterInfo;

enum
{
    kAudioUnitClumpID_System = 0,
};

struct AudioUnitParameterNameInfo
{
    AudioUnitParameterID inID;
    // kAudioUnitParameterName_Full (-1) asks for the whole name; any other value is the desired
    // length.
    SInt32 inDesiredLength;
    CFStringRef outName;
};
typedef struct AudioUnitParameterNameInfo AudioUnitParameterNameInfo;
typedef struct AudioUnitParameterNameInfo AudioUnitParameterIDName;

enum
{
    kAudioUnitParameterName_Full = -1,
};

struct AudioUnitParameterStringFromValue
{
    AudioUnitParameterID inParamID;
    const AudioUnitParameterValue* inValue;
    CFStringRef outString;
};
typedef struct AudioUnitParameterStringFromValue AudioUnitParameterStringFromValue;

struct AudioUnitParameterValueFromString
{
    AudioUnitParameterID inParamID;
    CFStringRef inString;
    // The string is parsed into this member.
    AudioUnitParameterValue outValue;
};
typedef struct AudioUnitParameterValueFromString AudioUnitParameterValueFromString;

struct AudioUnitCocoaViewInfo
{
    CFURLRef mCocoaAUViewBundleLocation;
    // Declared as an array of one, but the number of view classes follows from the property's data
    // size: under LP64, 16 bytes is one URL and one class, and each further 8 bytes adds one
    // class.
    CFStringRef mCocoaAUViewClass[1];
};
typedef struct AudioUnitCocoaViewInfo AudioUnitCocoaViewInfo;

typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData,
                                                        UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator,
                                                        UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine,
                                                   Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat,
                                                   Float64* outCycleEndBeat);
// Has the same arguments as HostCallback_GetTransportState, plus outIsRecording placed right after
// outIsPlaying.
typedef OSStatus (*HostCallback_GetTransportState2)(
    void* inHostUserData, Boolean* outIsPlaying, Boolean* outIsRecording,
    Boolean* outTransportStateChanged, Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
    Float64* outCycleStartBeat, Float64* outCycleEndBeat);

struct HostCallbackInfo
{
    // Every callback below receives this pointer as its inHostUserData argument.
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
    HostCallback_GetTransportState2 transportStateProc2;
};
typedef struct HostCallbackInfo HostCallbackInfo;

/// Version of the host, stored in reverse on little-endian machines (read as UInt32: 0xMMmbSSNN).
struct AUNumVersion
{
    UInt8 nonRelRev;
    UInt8 stage;
    UInt8 minorAndBugRev;
    // Because majorRev comes last in memory, a little-endian read as UInt32 puts it in the top
    // byte: majorRev 2 with minorAndBugRev 0x10 reads as 0x0210 in the upper half.
    UInt8 majorRev;
};
typedef struct AUNumVersion AUNumVersion;

struct AUHostIdentifier
{
    CFStringRef hostName;
    AUNumVersion hostVersion;
};
typedef struct AUHostIdentifier AUHostIdentifier;

// These are the keys of the state dictionary that ClassInfo gets and sets; type, subtype and
// manufacturer identify the component the saved data belongs to.
#define kAUPresetVersionKey "version"
#define kAUPresetTypeKey "type"
#define kAUPresetSubtypeKey "subtype"
#define kAUPresetManufacturerKey "manufacturer"
#define kAUPresetDataKey "data"
#define kAUPresetNameKey "name"
#define kAUPresetRenderQualityKey "render-quality"
#define kAUPresetCPULoadKey "cpu-load"
#define kAUPresetElementNameKey "element-name"
#define kAUPresetExternalFileRefs "file-references"
#define kAUPresetPartKey "part"

#ifdef __cplusplus
}
#endif
