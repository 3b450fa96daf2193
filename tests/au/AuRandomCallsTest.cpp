// SPDX-License-Identifier: MIT
// A bounded random walk over the unit's host interface: random selectors, properties, scopes,
// elements, sizes and values, with every buffer allocated to exactly the size the call is told,
// so that the sanitizers see any read or write past it. Pointers inside records are always
// valid or null: a host cannot be defended against wild pointers, only against wrong sizes,
// wrong values and wrong identifiers.
#include "AuTestComponent.h"

#include "AuCfText.h"
#include "AuPutInstance.h"
#include "AuReleaseParameterNames.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>

namespace
{

// Each seeded walk makes this many calls.
constexpr int kCallsPerUnit = 3000;

// Zeroes every buffer the unit asks it to fill, skipping null ones. The buffers are reached
// through the mBuffers offset because the list is allocated with more entries than its declared
// array holds.
OSStatus FillCallback(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                      AudioBufferList* data)
{
    for (UInt32 j = 0; j < data->mNumberBuffers; ++j)
    {
        AudioBuffer& b = reinterpret_cast<AudioBuffer*>(reinterpret_cast<char*>(data) +
                                                        offsetof(AudioBufferList, mBuffers))[j];
        if (b.mData)
            std::memset(b.mData, 0, b.mDataByteSize);
    }
    return noErr;
}

// These do-nothing callbacks exist only so that registration calls have something valid to add and
// remove.
void QuietListener(void*, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {}

OSStatus QuietNotify(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                     AudioBufferList*)
{
    return noErr;
}

// Hands back a fixed beat and tempo when the host-callback property is set with it.
OSStatus Tempo(void*, Float64* beat, Float64* tempo)
{
    *beat = 3.0;
    *tempo = 133.0;
    return noErr;
}

/// Every status a unit may answer with; anything else is a fault.
const std::set<OSStatus>& KnownStatuses()
{
    // The set is static, so it is built once and shared across every seed and unit. RunRandomCalls
    // asserts that each call's status is in it.
    static const std::set<OSStatus> known = {
        noErr,
        paramErr,
        memFullErr,
        -4960,
        badComponentSelector,
        badComponentInstance,
        kAudioUnitErr_InvalidProperty,
        kAudioUnitErr_InvalidParameter,
        kAudioUnitErr_InvalidElement,
        kAudioUnitErr_InvalidScope,
        kAudioUnitErr_InvalidPropertyValue,
        kAudioUnitErr_PropertyNotInUse,
        kAudioUnitErr_CannotDoInCurrentContext,
        kAudioUnitErr_FailedInitialization,
    };
    return known;
}

// Makes random but reproducible calls against one unit. The same seed gives the same sequence. The
// sibling and the source serve as connection targets. The class info read in the constructor and
// an empty array give SetProperty real objects, of the right and the wrong type, to pass in. The
// destructor releases both. If the class-info read fails, mClassInfo stays null and is not
// released.
class RandomCaller
{
public:
    RandomCaller(AudioUnit unit, AudioUnit sibling, AudioUnit source, uint32_t seed)
        : mUnit(unit), mSibling(sibling), mSource(source), mRng(seed)
    {
        UInt32 size = sizeof mClassInfo;
        AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                             &mClassInfo, &size);
        mArray = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    }
    ~RandomCaller()
    {
        if (mClassInfo)
            CFRelease(mClassInfo);
        CFRelease(mArray);
    }

    /// One random call; returns its status.
    OSStatus Step()
    {
        // Of twelve equally likely outcomes, reads, writes and renders get two each. Info,
        // parameter get and set, life cycle and registrations get one each. Outcome 11 goes to
        // Misc.
        switch (Pick(12))
        {
        case 0:
            return PropertyInfo();
        case 1:
        case 2:
            return GetProperty();
        case 3:
        case 4:
            return SetProperty();
        case 5:
        {
            float v = 0;
            return AudioUnitGetParameter(mUnit, ParamId(), Scope(), Element(),
                                         Pick(8) ? &v : nullptr);
        }
        case 6:
            return AudioUnitSetParameter(mUnit, ParamId(), Scope(), Element(), Value(), Pick(100));
        case 7:
        case 8:
            return Render();
        case 9:
            return LifeCycle();
        case 10:
            return Registrations();
        default:
            return Misc();
        }
    }

private:
    // Returns a uniform value from 0 to n-1, so n must be at least 1.
    uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(mRng); }

    // Nine times in ten an ID comes from the list; otherwise it is any 32-bit value.
    AudioUnitPropertyID PropertyId()
    {
        static const AudioUnitPropertyID ids[] = {0,  1,  2,  3,  4,  5,  6,  8,  11, 12, 13,
                                                  14, 16, 18, 19, 20, 21, 22, 23, 24, 27, 28,
                                                  30, 31, 32, 33, 34, 35, 36, 37, 38, 46, 1000};
        if (Pick(10) == 0)
            return mRng();
        return ids[Pick(sizeof ids / sizeof ids[0])];
    }
    // Scope() is in 0..3 five times in six, Element() in 0..11 four times in five, and ParamId()
    // in 0..11 three times in four. The rest of the time each is any 32-bit value.
    AudioUnitScope Scope() { return Pick(6) ? Pick(4) : mRng(); }
    AudioUnitElement Element() { return Pick(5) ? Pick(12) : mRng(); }
    AudioUnitParameterID ParamId() { return Pick(4) ? Pick(12) : mRng(); }
    // One time in five the value is NaN, an infinity, ±1e30 or zero. Otherwise it is uniform over
    // -200..1000.
    float Value()
    {
        static const float odd[] = {std::nanf(""), HUGE_VALF, -HUGE_VALF, 1e30f, -1e30f, 0.0f};
        if (Pick(5) == 0)
            return odd[Pick(6)];
        return std::uniform_real_distribution<float>(-200.0f, 1000.0f)(mRng);
    }
    // Five times in six the size is 0..129 bytes. Otherwise it is 0, 8, 16 or 24, multiples of 8
    // that match pointer-sized records.
    UInt32 Size() { return Pick(6) ? Pick(130) : Pick(4) * 8; }

    OSStatus PropertyInfo()
    {
        UInt32 size = 0;
        Boolean writable = false;
        // Either out-pointer is null one time in five.
        return AudioUnitGetPropertyInfo(mUnit, PropertyId(), Scope(), Element(),
                                        Pick(5) ? &size : nullptr, Pick(5) ? &writable : nullptr);
    }

    // Reads with a buffer of exactly the random size. For properties that hand objects over, it
    // seeds valid question records and then releases whatever a successful answer wrote.
    OSStatus GetProperty()
    {
        const AudioUnitPropertyID id = PropertyId();
        const UInt32 size = Size();
        std::unique_ptr<uint8_t[]> data(size ? new uint8_t[size] : nullptr);
        for (UInt32 i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(mRng());
        // Where a result is handed over, the buffer starts empty, so that an answer that
        // writes nothing (a size-only reply) leaves nothing to release.
        if (HandsOver(id) && size)
            std::memset(data.get(), 0, size);
        float value = Value();
        // Records that carry a question get a valid one when they fit.
        if ((id == kAudioUnitProperty_ParameterStringFromValue ||
             id == kAudioUnitProperty_ParameterValueFromString) &&
            size >= 24)
        {
            AudioUnitParameterStringFromValue q{ParamId(), Pick(4) ? &value : nullptr, nullptr};
            if (id == kAudioUnitProperty_ParameterValueFromString)
            {
                AudioUnitParameterValueFromString s{
                    ParamId(), Pick(3) ? CFSTR("on") : (Pick(2) ? CFSTR("-3.5") : nullptr), 0};
                std::memcpy(data.get(), &s, sizeof s);
            }
            else
                std::memcpy(data.get(), &q, sizeof q);
        }
        if ((id == kAudioUnitProperty_ParameterIDName ||
             id == kAudioUnitProperty_ParameterClumpName) &&
            size >= 16)
        {
            // The desired length ranges over -5..34. This covers the whole-name value -1, other
            // negatives, zero, truncation and lengths beyond the name.
            AudioUnitParameterNameInfo q{ParamId(), static_cast<SInt32>(Pick(40)) - 5, nullptr};
            std::memcpy(data.get(), &q, sizeof q);
        }
        UInt32 ioSize = size;
        // The data pointer is null one time in ten, and the size pointer one time in twelve.
        OSStatus r =
            AudioUnitGetProperty(mUnit, id, Scope(), Element(), Pick(10) ? data.get() : nullptr,
                                 Pick(12) ? &ioSize : nullptr);
        // The release is given the buffer's full allocated size, so each release checks its offset
        // against the real allocation.
        if (r == noErr && data)
            ReleaseResult(id, data.get(), size);
        return r;
    }

    // These are the properties whose successful read puts objects into the buffer that the caller
    // must release. For them, GetProperty zeroes the buffer before the call.
    static bool HandsOver(AudioUnitPropertyID id)
    {
        switch (id)
        {
        case kAudioUnitProperty_ClassInfo:
        case kAudioUnitProperty_ParameterValueStrings:
        case kAudioUnitProperty_FactoryPresets:
        case kAudioUnitProperty_ElementName:
        case kAudioUnitProperty_CurrentPreset:
        case kAudioUnitProperty_PresentPreset:
        case kAudioUnitProperty_ParameterIDName:
        case kAudioUnitProperty_ParameterClumpName:
        case kAudioUnitProperty_ParameterStringFromValue:
        case kAudioUnitProperty_ParameterInfo:
        case kAudioUnitProperty_CocoaUI:
            return true;
        default:
            return false;
        }
    }

    /// Releases what a successful read handed over.
    void ReleaseResult(AudioUnitPropertyID id, const uint8_t* data, UInt32 size)
    {
        // A pointer is read only if it lies wholly inside the buffer. For example, a PresentPreset
        // read with size 8 has its name at offset 8, and 8+8 > 8, so nothing is released. A null
        // pointer is skipped too.
        auto releaseAt = [&](size_t offset) {
            CFTypeRef obj = nullptr;
            if (size >= offset + sizeof obj)
                std::memcpy(&obj, data + offset, sizeof obj);
            if (obj)
                CFRelease(obj);
        };
        switch (id)
        {
        case kAudioUnitProperty_ClassInfo:
        case kAudioUnitProperty_ParameterValueStrings:
        case kAudioUnitProperty_FactoryPresets:
        case kAudioUnitProperty_ElementName:
            releaseAt(0);
            break;
        case kAudioUnitProperty_CurrentPreset:
        case kAudioUnitProperty_PresentPreset:
        case kAudioUnitProperty_ParameterIDName:
        case kAudioUnitProperty_ParameterClumpName:
            // These records place their string after a 4-byte field, at offset 8.
            releaseAt(8);
            break;
        case kAudioUnitProperty_ParameterStringFromValue:
            // The string comes after the parameter ID and the inValue pointer, at offset 16.
            releaseAt(16);
            break;
        case kAudioUnitProperty_CocoaUI: // the bundle's URL and the view class's name
            releaseAt(0);
            releaseAt(sizeof(CFTypeRef));
            break;
        case kAudioUnitProperty_ParameterInfo:
        {
            // The record is copied out of the byte buffer so that AuReleaseParameterNames can be
            // handed a typed record.
            AudioUnitParameterInfo info;
            std::memcpy(&info, data, sizeof info);
            AuReleaseParameterNames(info);
            break;
        }
        default:
            break;
        }
    }

    // Writes random bytes of a random size. For properties whose records hold pointers, it first
    // overwrites them with pointers that are valid or null.
    OSStatus SetProperty()
    {
        const AudioUnitPropertyID id = PropertyId();
        UInt32 size = Size();
        std::unique_ptr<uint8_t[]> data(size ? new uint8_t[size] : nullptr);
        for (UInt32 i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(mRng());
        // Records holding pointers get valid (or null) ones.
        auto put = [&](const auto& record) {
            // A record is copied in only if the buffer can hold it. A shorter buffer keeps its
            // random bytes, which the unit should refuse as too small.
            if (size >= sizeof record)
                std::memcpy(data.get(), &record, sizeof record);
        };
        switch (id)
        {
        case kAudioUnitProperty_ClassInfo:
        {
            // The choices are null, a real class-info object, an empty array (the wrong type) and
            // a plain string.
            CFTypeRef options[] = {nullptr, mClassInfo, mArray, CFSTR("text")};
            put(options[Pick(4)]);
            break;
        }
        case kAudioUnitProperty_MakeConnection:
        {
            AudioUnit options[] = {nullptr, mSibling, mSource, mUnit};
            // The source is null, the sibling, the source unit or the unit itself. The output and
            // input bus numbers each range over 0..2.
            put(AudioUnitConnection{options[Pick(4)], Pick(3), Pick(3)});
            break;
        }
        case kAudioUnitProperty_SetRenderCallback:
            put(AURenderCallbackStruct{Pick(3) ? FillCallback : nullptr, nullptr});
            break;
        case kAudioUnitProperty_HostCallbacks:
            put(HostCallbackInfo{nullptr, Pick(2) ? Tempo : nullptr, nullptr, nullptr, nullptr});
            break;
        case kAudioUnitProperty_AUHostIdentifier:
        {
            CFStringRef names[] = {nullptr, CFSTR("Logic Pro"),
                                   reinterpret_cast<CFStringRef>(mArray)};
            // The name pointer is null, a constant string, or the empty array cast to a string,
            // which has the wrong type.
            put(AUHostIdentifier{names[Pick(3)], {0, 0, 0x12, 3}});
            break;
        }
        case kAudioUnitProperty_CurrentPreset:
        case kAudioUnitProperty_PresentPreset:
            // Preset numbers range over -2..3, and every preset has a null name.
            put(AUPreset{static_cast<SInt32>(Pick(6)) - 2, nullptr});
            break;
        case kAudioUnitProperty_MaximumFramesPerSlice:
            // Mostly sizes a host would use; the odd one is random.
            if (Pick(4))
                put(static_cast<UInt32>(1 + Pick(4096)));
            break;
        case kAudioUnitProperty_CocoaUI:
        case kAudioUnitProperty_ParameterStringFromValue:
        case kAudioUnitProperty_ParameterValueFromString:
        case kAudioUnitProperty_ParameterIDName:
        case kAudioUnitProperty_ParameterClumpName:
        case kAudioUnitProperty_ParameterValueStrings:
        case kAudioUnitProperty_ElementName:
        case kAudioUnitProperty_FactoryPresets:
            // These records consist of pointers, so zeroing them makes every pointer null.
            if (size)
                std::memset(data.get(), 0, size); // records of pointers: null ones
            break;
        default:
            break;
        }
        // One time in twelve the data is null while the size stays non-zero.
        return AudioUnitSetProperty(mUnit, id, Scope(), Element(), Pick(12) ? data.get() : nullptr,
                                    size);
    }

    // Most renders ask for fewer than 600 frames; one in four may ask for up to 8999. Storage for
    // at least one AudioBuffer is always allocated, so the list has a valid layout even with zero
    // buffers.
    OSStatus Render()
    {
        UInt32 frames = Pick(4) ? Pick(600) : Pick(9000);
        const UInt32 nBuffers = Pick(4);
        const size_t bytes =
            offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (nBuffers ? nBuffers : 1);
        std::unique_ptr<uint8_t[]> listStorage(new uint8_t[bytes]);
        auto* list = reinterpret_cast<AudioBufferList*>(listStorage.get());
        auto* buffers =
            reinterpret_cast<AudioBuffer*>(listStorage.get() + offsetof(AudioBufferList, mBuffers));
        list->mNumberBuffers = nBuffers;
        std::vector<std::unique_ptr<float[]>> memory;
        for (UInt32 j = 0; j < nBuffers; ++j)
        {
            // Two times in three a buffer holds exactly the frame count. Otherwise it holds
            // 0..frames+1 samples, so it can be short or one sample long. A buffer of 0 samples
            // gets a null pointer with a byte size of 0.
            UInt32 samples = Pick(3) ? frames : Pick(frames + 2);
            buffers[j].mNumberChannels = 1;
            buffers[j].mDataByteSize = samples * sizeof(float);
            if (Pick(5) == 0)
                buffers[j].mData = nullptr;
            else
            {
                memory.emplace_back(samples ? new float[samples] : nullptr);
                buffers[j].mData = memory.back().get();
            }
        }
        AudioTimeStamp ts{};
        // Seven times in eight the timestamp flags say only that the sample time is valid;
        // otherwise they are random bits. The sample time usually continues from the last render
        // but sometimes jumps.
        ts.mFlags = Pick(8) ? static_cast<UInt32>(kAudioTimeStampSampleTimeValid) : mRng();
        ts.mSampleTime = Pick(3) ? mSampleTime : static_cast<double>(Pick(100000));
        // mSampleTime advances even when the render fails.
        mSampleTime += frames;
        AudioUnitRenderActionFlags flags = 0;
        // The bus is 0 five times in six, otherwise 0..2. The timestamp and the list are each null
        // one time in twenty.
        OSStatus r = AudioUnitRender(mUnit, &flags, Pick(20) ? &ts : nullptr, Pick(6) ? 0 : Pick(3),
                                     frames, Pick(20) ? list : nullptr);
        if (r == noErr)
            for (UInt32 j = 0; j < nBuffers; ++j)
            {
                const auto* out = static_cast<const float*>(buffers[j].mData);
                // Only the samples that are both requested and present are checked. The divisor 4
                // is the size of a float.
                const UInt32 n = std::min(frames, buffers[j].mDataByteSize / 4);
                for (UInt32 i = 0; out && i < n; ++i)
                    EXPECT_TRUE(std::isfinite(out[i])) << "sample " << i;
            }
        return r;
    }

    OSStatus LifeCycle()
    {
        // Initialize, uninitialize and reset are equally likely. Reset gets a random scope and
        // element.
        switch (Pick(3))
        {
        case 0:
            return AudioUnitInitialize(mUnit);
        case 1:
            return AudioUnitUninitialize(mUnit);
        default:
            return AudioUnitReset(mUnit, Scope(), Element());
        }
    }

    OSStatus Registrations()
    {
        switch (Pick(6))
        {
        case 0:
            return AudioUnitAddPropertyListener(mUnit, PropertyId(), QuietListener, this);
        case 1:
            return AudioUnitRemovePropertyListener(mUnit, PropertyId(), QuietListener);
        case 2:
            return AudioUnitRemovePropertyListenerWithUserData(mUnit, PropertyId(), QuietListener,
                                                               Pick(2) ? this : nullptr);
        case 3:
            // The notify procedure is null one time in eight.
            return AudioUnitAddRenderNotify(mUnit, Pick(8) ? QuietNotify : nullptr, this);
        case 4:
            return AudioUnitRemoveRenderNotify(mUnit, QuietNotify, this);
        default:
        {
            // The four-event array covers every n from 0 to 4. If n is 0, a null list is passed.
            AudioUnitParameterEvent events[4] = {};
            const UInt32 n = Pick(5);
            for (UInt32 i = 0; i < n; ++i)
            {
                events[i].parameter = ParamId();
                // The scope is global (0) three times in four.
                events[i].scope = Pick(4) ? 0 : Scope();
                events[i].element = Element();
                events[i].eventType = Pick(3);
                events[i].eventValues.immediate.value = Value();
            }
            return AudioUnitScheduleParameters(mUnit, n ? events : nullptr, n);
        }
        }
    }

    OSStatus Misc()
    {
        switch (Pick(5))
        {
        case 4:
            return RawSelector();
        case 0:
            // These two calls answer with values, not statuses, so their results are ignored and
            // noErr is counted.
            ComponentFunctionImplemented(mUnit, static_cast<SInt16>(mRng()));
            return noErr;
        case 1:
            GetComponentVersion(mUnit);
            return noErr;
        case 2:
            // The status byte ranges over 0..255 and the offset over 0..511.
            return MusicDeviceMIDIEvent(mUnit, Pick(256), Pick(128), Pick(128), Pick(512));
        default:
        {
            NoteInstanceID note = 0;
            MusicDeviceNoteParams params{2, Value(), 64.0f};
            return MusicDeviceStartNote(mUnit, 0, 0, Pick(2) ? &note : nullptr, 0,
                                        Pick(2) ? &params : nullptr);
        }
        }
    }

    /// Any selector but open and close (which only the registry sends), with 0 to 7 zeroed
    /// argument slots: null pointers, zero values, and blocks too short for the selector.
    OSStatus RawSelector()
    {
        // Selectors range over -10..289. Open and close are drawn again if picked.
        SInt16 what;
        do
            what = static_cast<SInt16>(static_cast<int>(Pick(300)) - 10);
        while (what == kComponentOpenSelect || what == kComponentCloseSelect);
        const UInt32 slots = Pick(8);
        // The block holds the two header longs, the argument slots and one more zeroed long.
        // paramSize is at most 7×8 = 56, so it fits in a UInt8.
        std::vector<long> block(2 + slots + 1, 0);
        auto* cp = reinterpret_cast<ComponentParameters*>(block.data());
        cp->what = what;
        cp->paramSize = static_cast<UInt8>(slots * sizeof(long));
        // AuPutInstance is given the block and the unit before the dispatch.
        AuPutInstance(cp, mUnit);
        OSStatus r = CallComponentDispatch(cp);
        // Version and CanDo answer with values, not statuses.
        return what == kComponentVersionSelect || what == kComponentCanDoSelect ? noErr : r;
    }

    AudioUnit mUnit;
    AudioUnit mSibling;
    AudioUnit mSource;
    std::mt19937 mRng;
    CFTypeRef mClassInfo = nullptr;
    CFArrayRef mArray = nullptr;
    double mSampleTime = 0;
};

// Opens two instances of the component and a source unit to connect to, then runs one seeded walk.
// Any status outside the known set stops this run through ASSERT_TRUE. The caller sits in its own
// block so that its destructor releases its objects before the unit is reconfigured, initialized
// and rendered once more.
void RunRandomCalls(Component component, uint32_t seed)
{
    auto unit = std::make_unique<AuInstance>(component);
    auto sibling = std::make_unique<AuInstance>(component);
    AuSourceUnit source(44100.0, 2, nullptr);
    sibling->SetInputProvider(nullptr);
    std::map<OSStatus, int> statuses;
    {
        RandomCaller caller(unit->Unit(), sibling->Unit(), source.Unit(), seed);
        for (int i = 0; i < kCallsPerUnit; ++i)
        {
            OSStatus r = caller.Step();
            ++statuses[r];
            ASSERT_TRUE(KnownStatuses().count(r)) << "call " << i << " answered " << r;
        }
    }
    // Both units still work after the walk.
    unit->DisconnectInput();
    unit->SetFormat(44100.0, 2, 2);
    unit->SetMaxFramesPerSlice(512);
    EXPECT_EQ(AudioUnitInitialize(unit->Unit()), noErr);
    std::vector<float> l(512), r(512);
    float* outs[2] = {l.data(), r.data()};
    EXPECT_EQ(unit->TryRender(outs, 2, 512, 1e9), noErr);
    // More than a tenth of the calls (over 300 of 3000) must succeed, so a walk that is almost all
    // refusals fails.
    EXPECT_GT(statuses[noErr], kCallsPerUnit / 10);
    std::string summary;
    for (const auto& s : statuses)
        summary += " " + std::to_string(s.first) + ":" + std::to_string(s.second);
    // The per-status counts are printed for each seed so that runs can be compared.
    std::printf("seed %u statuses:%s\n", seed, summary.c_str());
}

} // namespace

TEST(AuRandomCalls, TestPluginSurvivesRandomCalls)
{
    // The seeds are fixed so that any failure can be reproduced.
    for (uint32_t seed : {1u, 2u, 3u})
        RunRandomCalls(AuTestComponent(), seed);
}

#ifdef SUBRA_AU_BUNDLE_PATH
// This test is built only when a bundle path is defined. It runs two other seeds against the
// loaded component.
TEST(AuRandomCalls, SubraComponentSurvivesRandomCalls)
{
    auto bundle = AuBundle::Load(SUBRA_AU_BUNDLE_PATH);
    for (uint32_t seed : {11u, 12u})
        RunRandomCalls(bundle->GetComponent(), seed);
}
#endif
