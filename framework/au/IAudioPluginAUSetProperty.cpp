// SPDX-License-Identifier: MIT
// Property writes: formats, connections, callbacks, presets and the other host settings.
#include "IAudioPluginAU.h"

#include <cmath>
#include <cstring>

namespace
{

bool IsGlobal(AudioUnitScope scope)
{
    return scope == kAudioUnitScope_Global;
}

/// A sample rate the plugin can run at: finite, positive, not above the binding's limit, and
/// one the plugin itself accepts.
bool UsableSampleRate(const IAudioPlugin& plugin, double hz)
{
    // isfinite rejects NaN and infinities, which would otherwise pass or slip past the comparisons
    // that follow.
    return std::isfinite(hz) && hz > 0.0 && hz <= IAudioPluginAU::kMaxSampleRate &&
           plugin.SupportsSampleRate(hz);
}

/// Whether the samples are laid out as the render path reads and writes them: one buffer of
/// 32-bit native-endian floats per channel (for one channel, interleaved is the same layout).
bool RenderableLayout(const AudioStreamBasicDescription& f)
{
    const bool oneBufferPerChannel =
        (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 || f.mChannelsPerFrame == 1;
    // The layout must be float with no signed-integer or big-endian flag, 32 bits, 4 bytes per
    // frame and per packet, and one frame per packet. Non-interleaved stereo float passes, while
    // interleaved stereo (8 bytes per frame) fails.
    return (f.mFormatFlags & kAudioFormatFlagIsFloat) != 0 &&
           (f.mFormatFlags & (kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsBigEndian)) ==
               0 &&
           f.mBitsPerChannel == 32 && oneBufferPerChannel && f.mBytesPerFrame == 4 &&
           f.mBytesPerPacket == 4 && f.mFramesPerPacket == 1;
}

/// The caller's record when it holds at least a whole T, else null.
template <class T>
const T* RecordOf(const void* data, UInt32 size)
{
    // A size larger than T is accepted, and the bytes past T are ignored.
    return data && size >= sizeof(T) ? static_cast<const T*>(data) : nullptr;
}

} // namespace

OSStatus IAudioPluginAU::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, const void* data, UInt32 size)
{
    // Listeners are called even when the write fails, and always with element 0 whatever element
    // was written.
    const OSStatus result = WriteProperty(id, scope, element, data, size);
    CallPropertyListeners(id, scope, 0);
    return result;
}

OSStatus IAudioPluginAU::WriteProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                       AudioUnitElement element, const void* data, UInt32 size)
{
    const OSStatus invalid = kAudioUnitErr_InvalidProperty;
    const OSStatus badValue = kAudioUnitErr_InvalidPropertyValue;

    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
    {
        // The property's data is a pointer to a CFPropertyListRef, not the dictionary itself.
        auto* dict = RecordOf<CFPropertyListRef>(data, size);
        return dict ? SetClassInfo(*dict) : badValue;
    }
    case kAudioUnitProperty_MakeConnection:
    {
        if (!IsGlobal(scope) && scope != kAudioUnitScope_Input)
            return invalid;
        auto* c = RecordOf<AudioUnitConnection>(data, size);
        return c ? MakeConnection(*c) : badValue;
    }
    case kAudioUnitProperty_SampleRate:
    {
        auto* hz = RecordOf<Float64>(data, size);
        if (!hz)
            return badValue;
        // A refused rate leaves the state untouched. An accepted one is followed by HandleReset.
        if (!UsableSampleRate(*this, *hz))
            return badValue;
        SetSampleRate(*hz);
        HandleReset();
        return noErr;
    }
    case kAudioUnitProperty_StreamFormat:
    {
        auto* f = RecordOf<AudioStreamBasicDescription>(data, size);
        if (!f)
            return badValue;
        return SetStreamFormat(scope, element, *f);
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
    {
        auto* frames = RecordOf<UInt32>(data, size);
        if (!frames)
            return badValue;
        // Zero and sizes above kMaxFramesPerSliceLimit are refused before SetBlockSize is called.
        if (*frames == 0 || *frames > kMaxFramesPerSliceLimit)
            return badValue;
        SetBlockSize(static_cast<int>(*frames));
        // When blockSize does not end up equal to the request, the call reports memFullErr and
        // skips the reset.
        if (blockSize != static_cast<int32_t>(*frames))
            return memFullErr;
        HandleReset();
        return noErr;
    }
    case kAudioUnitProperty_BypassEffect:
    {
        auto* bypass = RecordOf<UInt32>(data, size);
        if (!bypass)
            return badValue;
        // Any nonzero value bypasses, and ActivationChanged receives the opposite.
        isBypassed = *bypass != 0;
        ActivationChanged(!isBypassed);
        HandleReset();
        return noErr;
    }
    case kAudioUnitProperty_SetRenderCallback:
    {
        if (scope != kAudioUnitScope_Input || element >= static_cast<AudioUnitElement>(NInBuses()))
            return invalid;
        auto* cb = RecordOf<AURenderCallbackStruct>(data, size);
        if (!cb)
            return badValue;
        AuInputConnection& c = inBusConnections[element];
        // The bus's old connection is cleared first, so a callback with a null inputProc leaves
        // the bus with no connection.
        c = AuInputConnection();
        if (cb->inputProc)
            c.callback = *cb;
        AssessInputConnections();
        return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
    {
        if (!IsGlobal(scope))
            return invalid;
        // Hosts may hand the shorter record that ends after the transport-state procedure.
        if (!data || size < 4 * sizeof(void*))
            return badValue;
        // Only the leading four pointer-sized words are copied into the zeroed info. Of
        // hostCallbacks, only the four fields below are replaced.
        HostCallbackInfo info{};
        std::memcpy(&info, data, 4 * sizeof(void*));
        hostCallbacks.hostUserData = info.hostUserData;
        hostCallbacks.beatAndTempoProc = info.beatAndTempoProc;
        hostCallbacks.musicalTimeLocationProc = info.musicalTimeLocationProc;
        hostCallbacks.transportStateProc = info.transportStateProc;
        return noErr;
    }
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
    {
        auto* preset = RecordOf<AUPreset>(data, size);
        if (!preset)
            return badValue;
        // Both preset properties restore by presetNumber, and presetName is not read.
        RestorePreset(preset->presetNumber);
        return noErr;
    }
    case kAudioUnitProperty_OfflineRender:
    {
        auto* on = RecordOf<UInt32>(data, size);
        if (!on)
            return badValue;
        offline = *on != 0;
        return noErr;
    }
    case kAudioUnitProperty_AUHostIdentifier:
    {
        auto* hostId = RecordOf<AUHostIdentifier>(data, size);
        if (!hostId)
            return badValue;
        // A null hostName gives an empty name. A name that does not fit in 256 bytes or fails to
        // convert also becomes empty, but a non-string is refused.
        char name[256] = {};
        if (hostId->hostName)
        {
            if (CFGetTypeID(hostId->hostName) != CFStringGetTypeID())
                return badValue;
            if (!CFStringGetCString(hostId->hostName, name, sizeof name, kCFStringEncodingUTF8))
                name[0] = 0;
        }
        const AUNumVersion& v = hostId->hostVersion;
        // The major revision goes to bits 16 and up, the high nibble of minorAndBugRev to bits
        // 8–11, and its low nibble to bits 0–3. For example, major 2 and 0x13 give 0x20103.
        int packed =
            (v.majorRev << 16) | (((v.minorAndBugRev >> 4) & 0xF) << 8) | (v.minorAndBugRev & 0xF);
        SetHost(name, packed);
        HostIdentified();
        return noErr;
    }
    default:
        return invalid;
    }
}

// A null source only clears the bus. A source's output format is copied onto the input bus through
// SetProperty, so the bus's listeners are notified. The old connection is cleared before any check
// that can fail, so a failed connection leaves the bus without one.
OSStatus IAudioPluginAU::MakeConnection(const AudioUnitConnection& connection)
{
    const UInt32 busIndex = connection.destInputNumber;
    if (busIndex >= static_cast<UInt32>(NInBuses()))
        return kAudioUnitErr_InvalidProperty;
    // A unit cannot feed itself: rendering would pull from itself without end.
    if (connection.sourceAudioUnit && connection.sourceAudioUnit == componentInstance)
        return kAudioUnitErr_InvalidProperty;
    AuInputConnection& c = inBusConnections[busIndex];
    c = AuInputConnection();
    OSStatus result = noErr;
    if (connection.sourceAudioUnit)
    {
        AudioStreamBasicDescription format{};
        UInt32 formatSize = sizeof format;
        result = AudioUnitGetProperty(connection.sourceAudioUnit, kAudioUnitProperty_StreamFormat,
                                      kAudioUnitScope_Output, connection.sourceOutputNumber,
                                      &format, &formatSize);
        if (result == noErr)
            result = SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, busIndex,
                                 &format, sizeof format);
        if (result == noErr)
        {
            c.upstreamUnit = connection.sourceAudioUnit;
            c.upstreamBusIdx = static_cast<int32_t>(connection.sourceOutputNumber);
            void* proc = nullptr;
            UInt32 procSize = sizeof proc;
            // When the source supplies a fast render proc for the render selector, that proc and
            // the source's instance storage are kept for the fast path in PullInputs.
            if (AudioUnitGetProperty(connection.sourceAudioUnit, kAudioUnitProperty_FastDispatch,
                                     kAudioUnitScope_Global, kAudioUnitRenderSelect, &proc,
                                     &procSize) == noErr &&
                proc)
            {
                c.upstreamRender = reinterpret_cast<AudioUnitRenderProc>(proc);
                c.upstreamStorage = GetComponentInstanceStorage(connection.sourceAudioUnit);
            }
        }
    }
    AssessInputConnections();
    // Every failure, whether from reading the source format or setting it, is reported as
    // kAudioUnitErr_InvalidProperty.
    return result == noErr ? static_cast<OSStatus>(noErr)
                           : static_cast<OSStatus>(kAudioUnitErr_InvalidProperty);
}

OSStatus IAudioPluginAU::SetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                         const AudioStreamBasicDescription& format)
{
    AuBus* bus = FindBus(scope, element);
    if (!bus)
        return kAudioUnitErr_InvalidProperty;
    // Host channels are cleared first, so a refused format leaves the bus with 0 host channels,
    // and PullInputs then pulls none from it.
    bus->nHostChannels = 0;
    // Any scope other than input is checked as output for legality.
    const AudioUnitScope busScope =
        scope == kAudioUnitScope_Input ? kAudioUnitScope_Input : kAudioUnitScope_Output;
    const int channels = static_cast<int>(format.mChannelsPerFrame);
    // A rate of 0 leaves the rate alone; anything else must be one the plugin can run at.
    const bool rateOk = format.mSampleRate == 0.0 || UsableSampleRate(*this, format.mSampleRate);
    // For example, 16-bit integer packed PCM passes this check but fails the layout, giving
    // FormatNotSupported. Zero channels fails here, giving InvalidProperty.
    const bool valid =
        channels > 0 && format.mChannelsPerFrame <= static_cast<UInt32>(kMaxPullChannels) &&
        rateOk && IsConnectionLegal(busScope, static_cast<int>(element), channels) &&
        format.mFormatID == kAudioFormatLinearPCM &&
        (format.mFormatFlags & (kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked)) != 0;
    // PCM the render path does not read (integers, other widths, interleaved channels) is
    // refused rather than accepted and misread: the format reported is the one in use.
    const bool accepted = valid && RenderableLayout(format);
    if (accepted)
    {
        bus->nHostChannels = channels;
        // A rate of 0 or the current rate causes no reset.
        if (format.mSampleRate > 0.0 && format.mSampleRate != sampleRate)
        {
            // The engine's geometry depends on the rate: a host that changes the rate only
            // through stream formats must get the same rebuild as through SampleRate.
            SetSampleRate(format.mSampleRate);
            HandleReset();
        }
    }
    // Input connections are reassessed whether or not the format was accepted.
    AssessInputConnections();
    if (accepted)
        return noErr;
    return valid ? static_cast<OSStatus>(kAudioUnitErr_FormatNotSupported)
                 : static_cast<OSStatus>(kAudioUnitErr_InvalidProperty);
}
