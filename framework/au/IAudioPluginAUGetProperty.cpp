// SPDX-License-Identifier: MIT
// Property reads: size, writability and value of every property the unit answers.
#include "IAudioPluginAU.h"

#include "CopyText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

/// What a property request asks for, and what it may receive.
class PropertyReply
{
public:
    // The outcome of checking a request against the property's size, which each case uses to
    // decide whether to fill the caller's buffer.
    enum class Step
    {
        SizeOnly, // info request: size and writability only
        Refuse,   // the caller's buffer is smaller than the property
        // A data buffer is present and at least as large as the property.
        Write,
    };

    // Capacity is taken only when both data and size are present. With data but no size it is
    // zero, so any property with a nonzero size is refused.
    PropertyReply(UInt32* ioSize, Boolean* outWritable, void* data)
        : mIoSize(ioSize), mWritable(outWritable), mData(data),
          mCapacity(data && ioSize ? *ioSize : 0)
    {}

    /// Reports the property's size and writability, then says whether to write it.
    Step Need(UInt32 size, bool writable)
    {
        // Size and writability are reported even when the write is then refused, so the caller
        // learns how large a buffer it needs.
        if (mIoSize)
            *mIoSize = size;
        if (mWritable)
            *mWritable = writable;
        if (!mData)
            return Step::SizeOnly;
        // For example, a capacity of 4 for an 8-byte property gives Refuse, and a capacity of 16
        // gives Write, because larger buffers are accepted.
        return mCapacity < size ? Step::Refuse : Step::Write;
    }

    static OSStatus Done(Step step)
    {
        // Only Refuse is an error; a size-only request succeeds.
        return step == Step::Refuse ? static_cast<OSStatus>(kAudioUnitErr_InvalidPropertyValue)
                                    : static_cast<OSStatus>(noErr);
    }

    /// A fixed-size value.
    template <class T>
    OSStatus Put(const T& value, bool writable = false)
    {
        Step step = Need(sizeof(T), writable);
        if (step != Step::Write)
            return Done(step);
        // Exactly sizeof(T) bytes are copied, and any further bytes of a larger buffer are left
        // untouched.
        std::memcpy(mData, &value, sizeof(T));
        return noErr;
    }

    /// The caller's record (for properties that carry their question in it).
    template <class T>
    T* Record()
    {
        // No size check happens here, so callers use it only after Need has returned Write.
        return static_cast<T*>(mData);
    }

    void* Data() const { return mData; }

private:
    UInt32* mIoSize;
    Boolean* mWritable;
    void* mData;
    // The caller's buffer size as given on entry, kept apart from mIoSize because Need overwrites
    // that with the property's size.
    UInt32 mCapacity;
};

using Step = PropertyReply::Step;

// Follows Core Foundation's Create rule, so each returned string is released by the caller or
// handed to the host to release.
CFStringRef NewString(const char* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

bool IsGlobal(AudioUnitScope scope)
{
    return scope == kAudioUnitScope_Global;
}

} // namespace

OSStatus IAudioPluginAU::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, UInt32* ioSize, Boolean* outWritable,
                                     void* outValue)
{
    // Serves both info requests, with no value pointer, and value requests. PropertyReply reports
    // the size and writability and decides whether the value may be written.
    PropertyReply reply(ioSize, outWritable, outValue);
    const OSStatus invalid = kAudioUnitErr_InvalidProperty;

    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
    {
        Step step = reply.Need(sizeof(CFPropertyListRef), true);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        // GetClassInfo writes the class info into the caller's buffer.
        return GetClassInfo(reply.Record<CFPropertyListRef>());
    }
    case kAudioUnitProperty_MakeConnection:
        if (!IsGlobal(scope) && scope != kAudioUnitScope_Input)
            return invalid;
        // Only size and writability are reported here; this property's value is never written,
        // even into a large enough buffer.
        return PropertyReply::Done(reply.Need(sizeof(AudioUnitConnection), true));
    case kAudioUnitProperty_SampleRate:
        // The sample rate is answered in every scope and element.
        return reply.Put<Float64>(sampleRate, true);
    case kAudioUnitProperty_ParameterList:
    {
        // A non-global scope reports zero size and succeeds.
        if (!IsGlobal(scope))
            return PropertyReply::Done(reply.Need(0, false));
        const int n = NParams();
        // Parameter ids are the indexes. For example, three parameters need 12 bytes and yield ids
        // 0, 1 and 2.
        Step step = reply.Need(static_cast<UInt32>(n) * sizeof(AudioUnitParameterID), false);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        auto* ids = reply.Record<AudioUnitParameterID>();
        for (int i = 0; i < n; ++i)
            ids[i] = static_cast<AudioUnitParameterID>(i);
        return noErr;
    }
    case kAudioUnitProperty_ParameterInfo:
    {
        if (!IsGlobal(scope))
            return invalid;
        // The element is used as the parameter id.
        if (element >= static_cast<AudioUnitElement>(NParams()))
            return kAudioUnitErr_InvalidElement;
        Step step = reply.Need(sizeof(AudioUnitParameterInfo), false);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        return GetParameterInfo(element, reply.Record<AudioUnitParameterInfo>());
    }
    case kAudioUnitProperty_FastDispatch:
    {
        void* proc = nullptr;
        // The element selects which static procedure is handed out. Each takes the plugin as its
        // first argument, so it can be called without Dispatch.
        if (element == kAudioUnitGetParameterSelect)
            proc = reinterpret_cast<void*>(&IAudioPluginAU::GetParamProc);
        else if (element == kAudioUnitSetParameterSelect)
            proc = reinterpret_cast<void*>(&IAudioPluginAU::SetParamProc);
        else if (element == kAudioUnitRenderSelect)
            proc = reinterpret_cast<void*>(&IAudioPluginAU::RenderProc);
        else
            return kAudioUnitErr_InvalidElement;
        return reply.Put(proc);
    }
    case kAudioUnitProperty_StreamFormat:
    {
        AuBus* bus = FindBus(scope, element);
        if (!bus)
            return invalid;
        AudioStreamBasicDescription f{};
        f.mSampleRate = sampleRate;
        f.mFormatID = kAudioFormatLinearPCM;
        f.mFormatFlags =
            kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
        f.mBytesPerPacket = 4;
        f.mFramesPerPacket = 1;
        f.mBytesPerFrame = 4;
        // The host-set channel count is used once it is non-negative, otherwise the plugin's own.
        // For example, -1 and 2 give 2. The samples are 32-bit float, with one buffer per channel.
        f.mChannelsPerFrame =
            static_cast<UInt32>(bus->nHostChannels < 0 ? bus->nPlugChannels : bus->nHostChannels);
        f.mBitsPerChannel = 32;
        return reply.Put(f, true);
    }
    case kAudioUnitProperty_ElementCount:
    {
        UInt32 n = 0;
        // The global scope has one element, and any scope other than global, input or output has
        // none.
        if (IsGlobal(scope))
            n = 1;
        else if (scope == kAudioUnitScope_Input)
            n = static_cast<UInt32>(NInBuses());
        else if (scope == kAudioUnitScope_Output)
            n = static_cast<UInt32>(NOutBuses());
        return reply.Put(n);
    }
    case kAudioUnitProperty_Latency:
        if (!IsGlobal(scope))
            return invalid;
        // Latency in samples is converted to seconds; for example, 64 samples at 48000 Hz give
        // about 0.00133 s.
        return reply.Put<Float64>(static_cast<Float64>(latency) / sampleRate);
    case kAudioUnitProperty_SupportedNumChannels:
    {
        if (!IsGlobal(scope))
            return invalid;
        const int n = NChannelIO();
        // One AUChannelInfo entry is written for each channel I/O configuration, with counts
        // narrowed to 16 bits.
        Step step = reply.Need(static_cast<UInt32>(n) * sizeof(AUChannelInfo), false);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        auto* info = reply.Record<AUChannelInfo>();
        for (int i = 0; i < n; ++i)
        {
            const ChannelIO* io = GetChannelIO(i);
            info[i].inChannels = static_cast<SInt16>(io->nIn);
            info[i].outChannels = static_cast<SInt16>(io->nOut);
        }
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        if (!IsGlobal(scope))
            return invalid;
        // The maximum frames per slice is read from blockSize.
        return reply.Put<UInt32>(static_cast<UInt32>(blockSize), true);
    case kAudioUnitProperty_ParameterValueStrings:
    {
        if (!IsGlobal(scope))
            return invalid;
        if (element >= static_cast<AudioUnitElement>(NParams()))
            return kAudioUnitErr_InvalidElement;
        const IParam* p = GetParam(static_cast<int>(element));
        // Only parameters with display texts have value strings. Others report zero size and fail.
        const int n = p->CountDisplayTexts();
        if (n == 0)
        {
            reply.Need(0, false);
            return invalid;
        }
        Step step = reply.Need(sizeof(CFArrayRef), false);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        CFMutableArrayRef strings =
            CFArrayCreateMutable(kCFAllocatorDefault, n, &kCFTypeArrayCallBacks);
        for (int i = 0; i < n; ++i)
        {
            CFStringRef s = NewString(p->GetDisplayText(i));
            CFArrayAppendValue(strings, s);
            CFRelease(s);
        }
        *reply.Record<CFArrayRef>() = strings;
        return noErr;
    }
    case kAudioUnitProperty_GetUIComponentList:
    {
        if (!GetEditor())
            return invalid;
        ComponentDescription d{};
        d.componentType = kAudioUnitCarbonViewComponentType;
        // Points the host at the Carbon view component that carries the unit's own unique and
        // manufacturer IDs.
        d.componentSubType = static_cast<OSType>(uniqueID);
        d.componentManufacturer = static_cast<OSType>(mfrID);
        return reply.Put(d);
    }
    case kAudioUnitProperty_AudioChannelLayout:
        // This property is always refused, in every scope.
        return kAudioUnitErr_InvalidPropertyValue;
    case kAudioUnitProperty_TailTime:
    {
        if (!IsGlobal(scope))
            return invalid;
        // The plugin has no tail beyond its latency.
        const int tailSamples = 0;
        // With a zero tail the value is 0 seconds and it is reported as not writable.
        return reply.Put<Float64>(tailSamples / sampleRate, tailSamples > 0);
    }
    case kAudioUnitProperty_BypassEffect:
        if (!IsGlobal(scope))
            return invalid;
        // Bypass is reported as 1 or 0 and is writable.
        return reply.Put<UInt32>(isBypassed ? 1 : 0, true);
    case kAudioUnitProperty_LastRenderError:
        if (!IsGlobal(scope))
            return invalid;
        // The last render error always reads as no error.
        return reply.Put<OSStatus>(noErr);
    case kAudioUnitProperty_SetRenderCallback:
        if ((!IsGlobal(scope) && scope != kAudioUnitScope_Input) ||
            element >= static_cast<AudioUnitElement>(NInBuses()))
            return invalid;
        return PropertyReply::Done(reply.Need(sizeof(AURenderCallbackStruct), true));
    // Factory presets are answered in any scope.
    case kAudioUnitProperty_FactoryPresets:
    {
        // CreateFactoryPresets builds a new array, and the host receives it to release.
        Step step = reply.Need(sizeof(CFArrayRef), false);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        CFArrayRef presetArray = CreateFactoryPresets();
        if (!presetArray)
            return -4960; // coreFoundationUnknownErr
        *reply.Record<CFArrayRef>() = presetArray;
        return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
        if (!IsGlobal(scope))
            return invalid;
        // The first four members: user data and the three procedures the binding uses.
        return PropertyReply::Done(reply.Need(4 * sizeof(void*), true));
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
    {
        Step step = reply.Need(sizeof(AUPreset), true);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        AUPreset* preset = reply.Record<AUPreset>();
        preset->presetNumber = currentPreset;
        // The preset name is a new string for the host, looked up from currentPreset.
        preset->presetName = NewString(GetPresetName(currentPreset));
        return noErr;
    }
    case kAudioUnitProperty_ElementName:
    {
        const char* name = nullptr;
        if (scope == kAudioUnitScope_Input)
        {
            // Input elements above 1 are refused outright. Lower ones get a name only if that many
            // input bus names exist.
            if (element > 1)
                return kAudioUnitErr_InvalidElement;
            if (static_cast<int>(element) < NInputBusNames())
                name = GetInputBusName(static_cast<int>(element));
        }
        else if (scope == kAudioUnitScope_Output)
        {
            if (element < static_cast<AudioUnitElement>(NOutputBusNames()))
                name = GetOutputBusName(static_cast<int>(element));
        }
        else
            return kAudioUnitErr_InvalidScope;
        // A request without a buffer fails here instead of reporting a size.
        if (!reply.Data())
            return invalid;
        // A bus that was never named has no name to give.
        if (!name)
            return invalid;
        Step step = reply.Need(sizeof(CFStringRef), false);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        *reply.Record<CFStringRef>() = NewString(name);
        return noErr;
    }
    case kAudioUnitProperty_CocoaUI:
    {
        if (!GetEditor() || !AuSystemHasCocoaViews())
            return invalid;
        Step step = reply.Need(sizeof(AudioUnitCocoaViewInfo), false);
        if (step != Step::Write)
            return PropertyReply::Done(step);
        CFStringRef bundleText = NewString(bundleID.Get());
        // The view bundle is found by identifier, and its copied URL is handed to the host.
        CFBundleRef bundle = CFBundleGetBundleWithIdentifier(bundleText);
        CFRelease(bundleText);
        CFURLRef url = bundle ? CFBundleCopyBundleURL(bundle) : nullptr;
        if (!url)
            return invalid;
        AudioUnitCocoaViewInfo* info = reply.Record<AudioUnitCocoaViewInfo>();
        info->mCocoaAUViewBundleLocation = url;
        // Only the first view class slot is filled.
        info->mCocoaAUViewClass[0] = NewString(viewClassName.Get());
        return noErr;
    }
    case kAudioUnitProperty_SupportedChannelLayoutTags:
    {
        // Answered only for instruments with more than one output bus, in the input or output
        // scope.
        if ((scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) || !isInstrument ||
            NOutBuses() <= 1)
            return invalid;
        const AuBus* bus = GetOutBus(static_cast<int>(element));
        if (!bus)
            return kAudioUnitErr_InvalidElement;
        // One channel maps to mono and two to stereo; any other count maps to the unknown tag.
        AudioChannelLayoutTag tag = bus->nPlugChannels == 1   ? kAudioChannelLayoutTag_Mono
                                    : bus->nPlugChannels == 2 ? kAudioChannelLayoutTag_Stereo
                                                              : kAudioChannelLayoutTag_Unknown;
        return reply.Put(tag, true);
    }
    case kAudioUnitProperty_ParameterStringFromValue:
    {
        Step step = reply.Need(sizeof(AudioUnitParameterStringFromValue), false);
        if (step != Step::Write || !IsGlobal(scope))
            return PropertyReply::Done(step);
        // The query arrives in the caller's record: inParamID and the optional inValue are read
        // from it, and outString is written back.
        auto* q = reply.Record<AudioUnitParameterStringFromValue>();
        const IParam* p = GetParam(static_cast<int>(q->inParamID));
        if (q->inParamID >= static_cast<AudioUnitParameterID>(NParams()) || !p)
            return kAudioUnitErr_InvalidParameter;
        // Without a value the host asks for the current one.
        const double v = q->inValue ? static_cast<double>(*q->inValue) : p->Value();
        // The text is formatted into the shared textBuffer member and then copied into a new
        // host-owned string.
        p->FormatForHost(v, false, textBuffer, true);
        q->outString = NewString(textBuffer);
        return noErr;
    }
    case kAudioUnitProperty_ParameterIDName:
    {
        Step step = reply.Need(sizeof(AudioUnitParameterIDName), false);
        if (step != Step::Write || !IsGlobal(scope))
            return PropertyReply::Done(step);
        auto* q = reply.Record<AudioUnitParameterIDName>();
        const IParam* p = GetParam(static_cast<int>(q->inID));
        if (q->inID >= static_cast<AudioUnitParameterID>(NParams()) || !p)
            return kAudioUnitErr_InvalidParameter;
        char name[32] = {};
        CopyText(name, p->GetName());
        if (q->inDesiredLength != kAudioUnitParameterName_Full)
        {
            // The length is clamped to 0..31 so the terminator stays inside the 32-byte buffer.
            // For example, a desired length of 5 turns "Frequency" into "Frequ".
            int length = std::max(0, std::min<int>(q->inDesiredLength, 31));
            name[length] = 0;
        }
        q->outName = NewString(name);
        return noErr;
    }
    case kAudioUnitProperty_ParameterClumpName:
    {
        Step step = reply.Need(sizeof(AudioUnitParameterNameInfo), false);
        if (step != Step::Write || !IsGlobal(scope))
            return PropertyReply::Done(step);
        auto* q = reply.Record<AudioUnitParameterNameInfo>();
        // Clump ids count from 1, and id n names group n-1; id 0 means no clump.
        if (q->inID < 1)
            return kAudioUnitErr_PropertyNotInUse;
        if (q->inID > static_cast<AudioUnitParameterID>(paramGroups.GetSize()))
            return invalid;
        const FwString* group = paramGroups.Get(static_cast<int>(q->inID - 1));
        if (!group)
            return invalid;
        q->outName = NewString(group->Get());
        return noErr;
    }
    case kAudioUnitProperty_ParameterValueFromString:
    {
        Step step = reply.Need(sizeof(AudioUnitParameterValueFromString), false);
        if (step != Step::Write || !IsGlobal(scope))
            return PropertyReply::Done(step);
        auto* q = reply.Record<AudioUnitParameterValueFromString>();
        const IParam* p = GetParam(static_cast<int>(q->inParamID));
        if (q->inParamID >= static_cast<AudioUnitParameterID>(NParams()) || !p)
            return kAudioUnitErr_InvalidParameter;
        // Anything that is not a CFString is refused.
        if (!q->inString || CFGetTypeID(q->inString) != CFStringGetTypeID())
            return kAudioUnitErr_InvalidPropertyValue;
        char text[128] = {};
        // The text must fit in 127 bytes of UTF-8, or the conversion fails.
        if (!CFStringGetCString(q->inString, text, sizeof text, kCFStringEncodingUTF8))
            return kAudioUnitErr_InvalidPropertyValue;
        if (p->CountDisplayTexts() == 0)
        {
            // strtod reads a leading number, and text with none gives 0. The sign is flipped for
            // negated displays, so "-3" yields 3.
            double v = std::strtod(text, nullptr);
            q->outValue = static_cast<AudioUnitParameterValue>(p->GetNegateDisplay() ? -v : v);
        }
        else
        {
            int v = 0;
            // When no display text matches, outValue keeps whatever the host put there, and
            // success is still returned.
            if (p->LookUpDisplayText(text, &v))
                q->outValue = static_cast<AudioUnitParameterValue>(v);
        }
        return noErr;
    }
    case kMusicDeviceProperty_InstrumentCount:
        if (!IsGlobal(scope) || !isInstrument)
            return invalid;
        // An instrument always reports a count of one.
        return reply.Put<UInt32>(1);
    default:
        return invalid;
    }
}
