// SPDX-License-Identifier: MIT
// The binding's audio component factory: its interface answers exactly the selectors the
// dispatcher answers, its typed methods give what the Component Manager entry gives, and
// instances opened and closed through it, or refused, leave nothing behind.
#include "AuTestComponent.h"

#include "AuBufferList.h"
#include "AuFloatFormat.h"
#include "AuPlugInDispatch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

/// The interface the test factory handed out last.
AudioComponentPlugInInterface* gLastInterface = nullptr;

AudioComponentPlugInInterface* KeepingFactory(const AudioComponentDescription* desc)
{
    return gLastInterface = IAudioPluginAUFactory(desc);
}

/// The test plugin behind a factory that keeps its interface, so that its methods can be
/// called directly.
AudioComponent KeepingComponent()
{
    static AudioComponent component = [] {
        const AudioComponentDescription d{kAudioUnitType_Effect, 0x74737446 /* 'tstF' */,
                                          0x54727767 /* 'Trwg' */, 0, 0};
        return AudioComponentRegister(&d, nullptr, 0x10203, KeepingFactory);
    }();
    return component;
}

/// Stores a value at the start of slot of a parameter block.
template <class T>
void PutSlot(ComponentParameters* cp, int slot, T value)
{
    std::memcpy(reinterpret_cast<char*>(cp) + offsetof(ComponentParameters, params) +
                    static_cast<size_t>(slot) * sizeof(long),
                &value, sizeof value);
}

/// The slot of argument idx of n, and of the instance: a 64-bit process puts the instance first
/// and the arguments after it in call order, a 32-bit one the arguments in reverse order first.
constexpr int ArgumentSlot(int idx, int n)
{
#if defined(__LP64__)
    return (void)n, 1 + idx;
#else
    return n - 1 - idx;
#endif
}
constexpr int InstanceSlot(int n)
{
#if defined(__LP64__)
    return (void)n, 0;
#else
    return n;
#endif
}

/// One way into an opened unit: the typed methods of its plug-in interface, or parameter
/// blocks handed to its Component Manager entry, laid out as the platform lays them out.
struct Way
{
    AudioUnit unit = nullptr;
    AudioComponentPlugInInterface* plugIn = nullptr; // null: the entry
    /// What every call sent so far answered.
    std::vector<OSStatus> statuses;

    /// Sends a call; Args must be the exact types of the selector's arguments.
    template <SInt16 Selector, class... Args>
    OSStatus Send(Args... args)
    {
        const OSStatus r = Answer<Selector>(args...);
        statuses.push_back(r);
        return r;
    }

    template <SInt16 Selector, class... Args>
    OSStatus Answer(Args... args)
    {
        if (plugIn)
        {
            AudioComponentMethod m = plugIn->Lookup(Selector);
            if (!m)
                return badComponentSelector;
            return reinterpret_cast<OSStatus (*)(void*, Args...)>(m)(plugIn, args...);
        }
        constexpr int n = static_cast<int>(sizeof...(Args));
        std::vector<long> block(2 + 1 + n, 0);
        auto* cp = reinterpret_cast<ComponentParameters*>(block.data());
        cp->what = Selector;
        cp->paramSize = static_cast<UInt8>(n * static_cast<int>(sizeof(long)));
        PutSlot(cp, InstanceSlot(n), unit);
        int idx = 0;
        (PutSlot(cp, ArgumentSlot(idx++, n), args), ...);
        (void)idx; // a call without arguments stores none
        return CallComponentDispatch(cp);
    }

    template <class T>
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, const T& value)
    {
        return Send<kAudioUnitSetPropertySelect>(id, scope, AudioUnitElement{0},
                                                 static_cast<const void*>(&value),
                                                 static_cast<UInt32>(sizeof value));
    }
    OSStatus SetParameter(AudioUnitParameterID id, Float32 value)
    {
        return Send<kAudioUnitSetParameterSelect>(id, AudioUnitScope{kAudioUnitScope_Global},
                                                  AudioUnitElement{0}, value, UInt32{0});
    }
    OSStatus GetParameter(AudioUnitParameterID id, Float32* value)
    {
        return Send<kAudioUnitGetParameterSelect>(id, AudioUnitScope{kAudioUnitScope_Global},
                                                  AudioUnitElement{0}, value);
    }
};

/// Input of the render case: a ramp that says where each sample came from.
OSStatus Ramp(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, UInt32, UInt32 frames,
              AudioBufferList* data)
{
    AudioBuffer* buffers = AuHostBuffers(data);
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
        for (UInt32 i = 0; i < frames; ++i)
            static_cast<float*>(buffers[b].mData)[i] =
                static_cast<float>(ts->mSampleTime + i + 1) * 1e-3f;
    return noErr;
}

/// A unit opened through the keeping factory and one opened through the entry, each with the
/// way into it.
struct OpenedPair
{
    AuInstance viaFactory{KeepingComponent()};
    AuInstance viaEntry{AuTestEntryComponent()};
    Way factoryWay{viaFactory.Unit(), gLastInterface, {}};
    Way entryWay{viaEntry.Unit(), nullptr, {}};
};

} // namespace

TEST(AuPlugInDispatch, LookupAnswersExactlyTheSelectorsTheDispatcherAnswers)
{
    AuInstance unit(AuTestEntryComponent());
    void* storage = GetComponentInstanceStorage(unit.Unit());
    AudioComponentPlugInInterface* plugIn = IAudioPluginAUFactory(nullptr);
    ASSERT_NE(plugIn, nullptr);
    std::vector<SInt16> selectors = {-0x8000, 0x7FFF};
    for (int s = -16; s <= 0x120; ++s)
        selectors.push_back(static_cast<SInt16>(s));
    std::string wrong;
    for (SInt16 s : selectors)
    {
        // Open and close belong to the interface itself, never to a method.
        if (s == kComponentOpenSelect || s == kComponentCloseSelect)
        {
            if (plugIn->Lookup(s))
                wrong += " " + std::to_string(s);
            continue;
        }
        // Enough zeroed slots for any call: what the dispatcher refuses, it does not know.
        std::vector<long> block(2 + 1 + 8, 0);
        auto* cp = reinterpret_cast<ComponentParameters*>(block.data());
        cp->what = s;
        cp->paramSize = 8 * sizeof(long);
        PutSlot(cp, InstanceSlot(8), unit.Unit());
        const bool dispatched = IAudioPluginAUEntry(cp, storage) != badComponentSelector;
        const bool looked = plugIn->Lookup(s) != nullptr;
        if (dispatched != looked)
            wrong += " " + std::to_string(s);
        EXPECT_EQ(looked, AuPlugInDispatch::ArgCount(s) >= 0) << s;
    }
    EXPECT_EQ(wrong, "") << "selectors where Lookup and the dispatcher disagree";
    // Every call a host makes on an effect has its method.
    for (SInt16 s :
         {kAudioUnitInitializeSelect, kAudioUnitUninitializeSelect, kAudioUnitGetPropertyInfoSelect,
          kAudioUnitGetPropertySelect, kAudioUnitSetPropertySelect, kAudioUnitGetParameterSelect,
          kAudioUnitSetParameterSelect, kAudioUnitResetSelect, kAudioUnitAddPropertyListenerSelect,
          kAudioUnitRemovePropertyListenerSelect,
          kAudioUnitRemovePropertyListenerWithUserDataSelect, kAudioUnitRenderSelect,
          kAudioUnitAddRenderNotifySelect, kAudioUnitRemoveRenderNotifySelect,
          kAudioUnitScheduleParametersSelect})
        EXPECT_NE(plugIn->Lookup(s), nullptr) << s;
    // A record that was never opened is ended by Close alone.
    EXPECT_EQ(plugIn->Close(plugIn), noErr);
}

TEST(AuPlugInDispatch, TypedMethodsGiveWhatTheEntryGives)
{
    struct Case
    {
        const char* name;
        /// Makes its calls and returns what they left in the caller's memory.
        std::function<std::vector<double>(Way&)> observe;
        bool allSucceed;
    };
    const Case cases[] = {
        {"property gets",
         [](Way& w) {
             Float64 rate = 0;
             UInt32 size = sizeof rate;
             w.Send<kAudioUnitGetPropertySelect>(AudioUnitPropertyID{kAudioUnitProperty_SampleRate},
                                                 AudioUnitScope{kAudioUnitScope_Global},
                                                 AudioUnitElement{0}, static_cast<void*>(&rate),
                                                 &size);
             AudioStreamBasicDescription f{};
             UInt32 formatSize = sizeof f;
             w.Send<kAudioUnitGetPropertySelect>(
                 AudioUnitPropertyID{kAudioUnitProperty_StreamFormat},
                 AudioUnitScope{kAudioUnitScope_Output}, AudioUnitElement{0},
                 static_cast<void*>(&f), &formatSize);
             UInt32 infoSize = 0;
             Boolean writable = true;
             w.Send<kAudioUnitGetPropertyInfoSelect>(
                 AudioUnitPropertyID{kAudioUnitProperty_ParameterList},
                 AudioUnitScope{kAudioUnitScope_Global}, AudioUnitElement{0}, &infoSize, &writable);
             return std::vector<double>{rate,
                                        double(size),
                                        f.mSampleRate,
                                        double(f.mChannelsPerFrame),
                                        double(f.mFormatFlags),
                                        double(formatSize),
                                        double(infoSize),
                                        double(writable)};
         },
         true},
        {"SetParameter with a Float32, then GetParameter",
         [](Way& w) {
             std::vector<double> seen;
             // In range, clamped to the top, and an ID the unit does not have.
             const std::pair<AudioUnitParameterID, Float32> sets[] = {{AuTestPlugin::kGain, -7.25f},
                                                                      {AuTestPlugin::kGain, 99.0f},
                                                                      {AuTestPlugin::kMode, 2.0f},
                                                                      {99, 1.0f}};
             for (const auto& [id, value] : sets)
             {
                 Float32 got = -1;
                 w.SetParameter(id, value);
                 w.GetParameter(id, &got);
                 seen.push_back(got);
             }
             return seen;
         },
         false},
        {"a render",
         [](Way& w) {
             const AudioStreamBasicDescription mono = AuFloatFormat(44100.0, 1);
             w.SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, mono);
             w.SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, mono);
             w.SetProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                           UInt32{512});
             w.SetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                           AURenderCallbackStruct{Ramp, nullptr});
             w.Send<kAudioUnitInitializeSelect>();
             w.SetParameter(AuTestPlugin::kGain, -6.0f);
             std::vector<double> out(300, -1.0);
             std::vector<float> block(100);
             for (UInt32 k = 0; k < 3; ++k)
             {
                 AudioTimeStamp ts{};
                 ts.mSampleTime = 100.0 * k;
                 ts.mFlags = kAudioTimeStampSampleTimeValid;
                 AudioBufferList list{};
                 list.mNumberBuffers = 1;
                 list.mBuffers[0] = {1, 100 * sizeof(float), block.data()};
                 AudioUnitRenderActionFlags flags = 0;
                 w.Send<kAudioUnitRenderSelect>(&flags, static_cast<const AudioTimeStamp*>(&ts),
                                                UInt32{0}, UInt32{100}, &list);
                 std::copy(block.begin(), block.end(), out.begin() + 100 * k);
             }
             // The input, delayed by the latency, comes out: the render did reach the plugin.
             EXPECT_NE(out[AuTestPlugin::kLatency], 0.0);
             return out;
         },
         true},
        {"scheduled parameters",
         [](Way& w) {
             AudioUnitParameterEvent events[2] = {};
             events[0].parameter = AuTestPlugin::kMode;
             events[0].eventType = kParameterEvent_Immediate;
             events[0].eventValues.immediate.value = 3.0f;
             events[1] = events[0];
             events[1].parameter = 77; // refused
             const auto* list = static_cast<const AudioUnitParameterEvent*>(events);
             w.Send<kAudioUnitScheduleParametersSelect>(list, UInt32{1});
             Float32 mode = 0;
             w.GetParameter(AuTestPlugin::kMode, &mode);
             w.Send<kAudioUnitScheduleParametersSelect>(list, UInt32{2});
             return std::vector<double>{mode};
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenedPair units;
        ASSERT_NE(units.factoryWay.plugIn, nullptr);
        EXPECT_EQ(c.observe(units.factoryWay), c.observe(units.entryWay));
        const std::vector<OSStatus>& statuses = units.factoryWay.statuses;
        EXPECT_EQ(statuses, units.entryWay.statuses);
        const auto failed =
            std::count_if(statuses.begin(), statuses.end(), [](OSStatus r) { return r != noErr; });
        if (c.allSucceed)
            EXPECT_EQ(failed, 0);
        else
            EXPECT_TRUE(failed > 0 && failed < static_cast<long>(statuses.size()));
    }
}

TEST(AuPlugInDispatch, SetParameterMethodDeliversItsFloat32Value)
{
    OpenedPair units;
    Way& w = units.factoryWay;
    for (Float32 value : {-7.25f, 0.5f, 11.875f})
    {
        ASSERT_EQ(w.SetParameter(AuTestPlugin::kGain, value), noErr);
        // The plugin's own record, not read back through the binding.
        EXPECT_EQ(PluginOf(units.viaFactory.Unit()).GetParam(AuTestPlugin::kGain)->Value(), value);
    }
}

TEST(AuPlugInDispatch, InstancesOpenedAndClosedLeaveNothing)
{
    const int before = AuTestPlugin::Live();
    for (int i = 0; i < 100; ++i)
    {
        AudioComponentInstance ci = nullptr;
        ASSERT_EQ(AudioComponentInstanceNew(AuTestComponent(), &ci), noErr);
        // The plugin is the instance's storage, for code that only has the instance.
        ASSERT_NE(GetComponentInstanceStorage(ci), nullptr);
        EXPECT_EQ(AuTestPlugin::Live(), before + 1);
        ASSERT_EQ(AudioComponentInstanceDispose(ci), noErr);
    }
    EXPECT_EQ(AuTestPlugin::Live(), before);
}

TEST(AuPlugInDispatch, APluginThatCannotBeMadeIsRefusedBothWays)
{
    struct Case
    {
        const char* name;
        AuCreateFault fault;
        OSStatus expected;
    };
    const Case cases[] = {
        {"no plugin", AuCreateFault::NoPlugin, memFullErr},
        {"out of memory", AuCreateFault::BadAlloc, memFullErr},
        {"another exception", AuCreateFault::OtherException, kAudioUnitErr_FailedInitialization},
    };
    const int before = AuTestPlugin::Live();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gAuCreateFault = c.fault;
        for (AudioComponent component : {AuTestComponent(), AuTestEntryComponent()})
        {
            AudioComponentInstance ci = nullptr;
            EXPECT_EQ(AudioComponentInstanceNew(component, &ci), c.expected);
            EXPECT_EQ(ci, nullptr);
        }
        gAuCreateFault = AuCreateFault::None;
    }
    EXPECT_EQ(AuTestPlugin::Live(), before);
    // The factory works again once the plugin can be made.
    AuInstance unit(AuTestComponent());
    EXPECT_EQ(AuTestPlugin::Live(), before + 1);
}
