// SPDX-License-Identifier: MIT
// Audio components in the registry: a factory's interface opened, called and closed, each call
// reaching the plug-in's method with its own argument types, and both kinds of component in the
// one registry.
#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

#include "FourCC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace
{

// Every typed Method returns kAnswer, so getting it back proves a call reached the factory
// plug-in's method. Entry returns kAnswer + 1, so the result also tells which of the two kinds of
// component answered.
constexpr OSStatus kAnswer = 42;

/// What the recording plug-in saw.
struct Heard
{
    // The selector of the last Method called. Tests set it to 0 before a call, so a call that
    // never arrives leaves it at 0.
    SInt16 selector = 0;
    // The first argument the dispatcher passed to the last method. Tests compare it with the
    // instance storage that Open set.
    void* self = nullptr;
    std::vector<double> numbers;       // arithmetic arguments, in call order
    std::vector<const void*> pointers; // pointer arguments, in call order
    // A copy of the description the registry handed to Factory, kept even when Factory then
    // returns no interface.
    AudioComponentDescription factoryDesc{};
    AudioComponentInstance opened = nullptr;
    // factories counts Factory calls and closes counts Close calls. live rises only when Factory
    // allocates a record and falls in Close, so TearDown can demand zero.
    int factories = 0;
    int closes = 0;
    int live = 0; // interface records not yet closed
    // Open returns this value after it has stored the record, so a test can make opening fail once
    // an interface already exists.
    OSStatus openResult = noErr;
    bool factoryGivesNone = false;
};
// One global, because the plug-in callbacks are plain functions with no context of their own.
// SetUp resets it before each test.
Heard gHeard;

// Arithmetic arguments are widened to double so integers and floats share one vector: a Float32
// 0.25 is kept as 0.25 and a UInt32 11 as 11.0. Any other argument is kept by address.
template <class T>
void Note(T value)
{
    if constexpr (std::is_arithmetic_v<T>)
        gHeard.numbers.push_back(static_cast<double>(value));
    else
        gHeard.pointers.push_back(reinterpret_cast<const void*>(value));
}

/// A method with the exact argument types of its selector: it notes what arrived.
template <SInt16 Selector, class... Args>
OSStatus Method(void* self, Args... args)
{
    // The vectors are cleared here, so after a call they hold only that call's arguments. The fold
    // expression then notes them left to right, in declaration order.
    gHeard.selector = Selector;
    gHeard.self = self;
    gHeard.numbers.clear();
    gHeard.pointers.clear();
    (Note(args), ...);
    return kAnswer;
}

// The exact-typed function is cast to the generic AudioComponentMethod type. Dispatch must call it
// back with the argument types of its selector, or the values noted would be garbage.
template <SInt16 Selector, class... Args>
AudioComponentMethod MethodOf()
{
    return reinterpret_cast<AudioComponentMethod>(&Method<Selector, Args...>);
}

/// Answers a handful of selectors; no CanDo and no Version of its own.
AudioComponentMethod Lookup(SInt16 selector)
{
    // Any selector not listed gets nullptr, among them Initialize, ScheduleParameters, CanDo and
    // Version. The tests rely on this for badComponentSelector results and for the registry's own
    // answers to CanDo and Version.
    switch (selector)
    {
    case kAudioUnitSetParameterSelect:
        return MethodOf<kAudioUnitSetParameterSelect, AudioUnitParameterID, AudioUnitScope,
                        AudioUnitElement, AudioUnitParameterValue, UInt32>();
    case kAudioUnitGetParameterSelect:
        return MethodOf<kAudioUnitGetParameterSelect, AudioUnitParameterID, AudioUnitScope,
                        AudioUnitElement, AudioUnitParameterValue*>();
    case kAudioUnitGetPropertySelect:
        return MethodOf<kAudioUnitGetPropertySelect, AudioUnitPropertyID, AudioUnitScope,
                        AudioUnitElement, void*, UInt32*>();
    case kAudioUnitSetPropertySelect:
        return MethodOf<kAudioUnitSetPropertySelect, AudioUnitPropertyID, AudioUnitScope,
                        AudioUnitElement, const void*, UInt32>();
    case kAudioUnitRenderSelect:
        return MethodOf<kAudioUnitRenderSelect, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                        UInt32, UInt32, AudioBufferList*>();
    case kAudioUnitResetSelect:
        return MethodOf<kAudioUnitResetSelect, AudioUnitScope, AudioUnitElement>();
    case kMusicDeviceMIDIEventSelect:
        return MethodOf<kMusicDeviceMIDIEventSelect, UInt32, UInt32, UInt32, UInt32>();
    default:
        return nullptr;
    }
}

// The interface record is stored as the instance storage before the result is chosen. That lets a
// test compare the storage with the self the methods receive, and lets a refused Open still have a
// record to close.
OSStatus Open(void* self, AudioComponentInstance instance)
{
    gHeard.opened = instance;
    SetComponentInstanceStorage(instance, static_cast<Handle>(self));
    return gHeard.openResult;
}

// Frees the record that Factory allocated with new and drops live. FailedOpensLeaveNoInstance
// expects this to run even when Open refused.
OSStatus Close(void* self)
{
    ++gHeard.closes;
    --gHeard.live;
    delete static_cast<AudioComponentPlugInInterface*>(self);
    return noErr;
}

// Each call is counted and its description copied before the nullptr case is decided. Only an
// allocated record raises live.
AudioComponentPlugInInterface* Factory(const AudioComponentDescription* desc)
{
    ++gHeard.factories;
    gHeard.factoryDesc = *desc;
    if (gHeard.factoryGivesNone)
        return nullptr;
    ++gHeard.live;
    return new AudioComponentPlugInInterface{Open, Close, Lookup, nullptr};
}

/// A Component Manager entry, to show both kinds in one registry.
ComponentResult Entry(ComponentParameters* cp, Handle)
{
    // Open and Close succeed. Any other selector, such as Reset, answers kAnswer + 1 (43), which
    // marks a call as having gone through this entry rather than through a factory method.
    if (cp->what == kComponentOpenSelect || cp->what == kComponentCloseSelect)
        return noErr;
    return kAnswer + 1;
}

class AudioComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resets counters and failure switches so that nothing from an earlier test leaks in.
        gHeard = Heard();
        // The manufacturer code here is the same as that of the entry component in
        // OneRegistryFindsAndOpensBothKinds. That is how a search by manufacturer alone finds both
        // components.
        const AudioComponentDescription d{FourCC("aufx"), FourCC("fac1"), FourCC("Test"), 3, 0};
        CFStringRef name =
            CFStringCreateWithCString(nullptr, "Test: Factory", kCFStringEncodingUTF8);
        // The version given here is what AudioComponentGetVersion and GetComponentVersion are
        // expected to report back.
        component = AudioComponentRegister(&d, name, 0x20304, Factory);
        CFRelease(name); // the registry keeps its own reference
        ASSERT_NE(component, nullptr);
    }
    // Unregistering fails while an instance is open, so a test that leaks an instance fails here
    // as well as through live.
    void TearDown() override
    {
        // Fails while an instance is left open.
        EXPECT_EQ(UnregisterComponent(component), noErr);
        EXPECT_EQ(gHeard.live, 0) << "interface records never closed";
    }

    // Uses EXPECT_EQ because gtest's ASSERT macros only work in functions returning void. Callers
    // that need a non-null instance check it themselves.
    AudioComponentInstance NewInstance()
    {
        AudioComponentInstance ci = nullptr;
        EXPECT_EQ(AudioComponentInstanceNew(component, &ci), noErr);
        return ci;
    }

    AudioComponent component = nullptr;
};

} // namespace

TEST_F(AudioComponentTest, RegistryKeepsDescriptionNameAndVersion)
{
    AudioComponentDescription d{};
    ASSERT_EQ(AudioComponentGetDescription(component, &d), noErr);
    EXPECT_EQ(d.componentSubType, FourCC("fac1"));
    EXPECT_EQ(d.componentFlags, 3u);
    UInt32 version = 0;
    ASSERT_EQ(AudioComponentGetVersion(component, &version), noErr);
    EXPECT_EQ(version, 0x20304u);
    CFStringRef name = nullptr;
    ASSERT_EQ(AudioComponentCopyName(component, &name), noErr);
    char text[64] = {};
    ASSERT_TRUE(CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8));
    EXPECT_STREQ(text, "Test: Factory");
    CFRelease(name);

    // A null factory or a null description registers nothing.
    EXPECT_EQ(AudioComponentRegister(&d, nullptr, 1, nullptr), nullptr);
    EXPECT_EQ(AudioComponentRegister(nullptr, nullptr, 1, Factory), nullptr);
    EXPECT_EQ(AudioComponentGetDescription(component, nullptr), paramErr);
    // The address of gHeard is not a registered component. It must be reported as
    // invalidComponentID rather than read as one.
    EXPECT_EQ(AudioComponentGetDescription(reinterpret_cast<AudioComponent>(&gHeard), &d),
              invalidComponentID);
}

TEST_F(AudioComponentTest, OneRegistryFindsAndOpensBothKinds)
{
    const ComponentDescription cd{FourCC("aufx"), FourCC("ent1"), FourCC("Test"), 0, 0};
    Component entryComponent = RegisterComponent(&cd, Entry, 0, nullptr, nullptr, nullptr);
    // Zero fields act as wildcards, so only the manufacturer filters. The expected order is the
    // order of registration, with the factory component first.
    const AudioComponentDescription anyTest{0, 0, FourCC("Test"), 0, 0};
    std::vector<AudioComponent> found;
    for (AudioComponent c = AudioComponentFindNext(nullptr, &anyTest); c;
         c = AudioComponentFindNext(c, &anyTest))
        found.push_back(c);
    EXPECT_EQ(found, (std::vector<AudioComponent>{component, entryComponent}));
    // A Component Manager search by subtype alone reaches the factory component, so both search
    // interfaces share one registry.
    const ComponentDescription byCode{0, FourCC("fac1"), 0, 0, 0};
    EXPECT_EQ(FindNextComponent(nullptr, &byCode), component);

    // Each kind opens through either interface and answers through its own way in.
    AudioComponentInstance fromEntry = nullptr;
    ASSERT_EQ(AudioComponentInstanceNew(entryComponent, &fromEntry), noErr);
    // An entry component opened through the AudioComponent interface still answers through Entry.
    EXPECT_EQ(AudioUnitReset(fromEntry, 0, 0), kAnswer + 1);
    ComponentInstance fromFactory = OpenComponent(component);
    ASSERT_NE(fromFactory, nullptr);
    // A factory component opened through OpenComponent still answers through its typed Method.
    EXPECT_EQ(AudioUnitReset(fromFactory, 0, 0), kAnswer);
    EXPECT_EQ(AudioComponentInstanceGetComponent(fromFactory), component);
    ComponentDescription info{};
    // An instance handle is passed where a Component is expected. GetComponentInfo must accept it
    // and report the description of the instance's component.
    EXPECT_EQ(GetComponentInfo(reinterpret_cast<Component>(fromFactory), &info, nullptr, nullptr,
                               nullptr),
              noErr);
    EXPECT_EQ(info.componentSubType, FourCC("fac1"));
    EXPECT_EQ(CloseComponent(fromFactory), noErr);
    EXPECT_EQ(AudioComponentInstanceDispose(fromEntry), noErr);
    // This component is unregistered here because TearDown unregisters only the factory one.
    EXPECT_EQ(UnregisterComponent(entryComponent), noErr);
}

TEST_F(AudioComponentTest, OpenHandsTheInterfaceItsInstanceAndDisposeClosesIt)
{
    AudioComponentInstance ci = NewInstance();
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(gHeard.factories, 1);
    EXPECT_EQ(gHeard.factoryDesc.componentSubType, FourCC("fac1"));
    EXPECT_EQ(gHeard.opened, ci);
    // What the plug-in stored at open is the instance's storage, as for an entry component.
    Handle storage = GetComponentInstanceStorage(ci);
    ASSERT_NE(storage, nullptr);
    // Arbitrary scope and element values. Only the call's result and self are checked.
    EXPECT_EQ(AudioUnitReset(ci, kAudioUnitScope_Output, 2), kAnswer);
    EXPECT_EQ(gHeard.self, static_cast<void*>(storage)); // methods get the interface record
    // A component with open instances stays registered.
    EXPECT_NE(UnregisterComponent(component), noErr);

    EXPECT_EQ(AudioComponentInstanceDispose(ci), noErr);
    EXPECT_EQ(gHeard.closes, 1);
    // After disposal the handle is stale. Each call reports that instead of reaching Close again,
    // which closes staying at 1 confirms.
    EXPECT_EQ(AudioComponentInstanceDispose(ci), invalidComponentID);
    EXPECT_EQ(CloseComponent(ci), invalidComponentID);
    EXPECT_EQ(AudioUnitReset(ci, 0, 0), badComponentInstance);
    EXPECT_EQ(GetComponentInstanceStorage(ci), nullptr);
    EXPECT_EQ(gHeard.closes, 1);
}

TEST_F(AudioComponentTest, FailedOpensLeaveNoInstance)
{
    struct Case
    {
        const char* name;
        OSStatus openResult;
        bool factoryGivesNone;
        OSStatus expected;
        int closes;
    };
    // When Open refuses, its status is returned and Close still frees the record. When the factory
    // gives nothing, the result is invalidComponentID and there is nothing to close.
    const Case cases[] = {
        {"Open refuses", kAudioUnitErr_FailedInitialization, false,
         kAudioUnitErr_FailedInitialization, 1},
        {"the factory gives no interface", noErr, true, invalidComponentID, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gHeard.closes = 0;
        gHeard.openResult = c.openResult;
        gHeard.factoryGivesNone = c.factoryGivesNone;
        // ci starts as a non-null pointer, so seeing nullptr afterwards shows the failed call
        // cleared it.
        AudioComponentInstance ci = reinterpret_cast<AudioComponentInstance>(&gHeard);
        EXPECT_EQ(AudioComponentInstanceNew(component, &ci), c.expected);
        EXPECT_EQ(ci, nullptr);
        EXPECT_EQ(gHeard.closes, c.closes); // a refused Open still ends its record
    }
    // A null out-pointer is rejected before the factory is called.
    EXPECT_EQ(AudioComponentInstanceNew(component, nullptr), paramErr);
}

TEST_F(AudioComponentTest, CallsReachTheMethodWithTheirOwnTypes)
{
    AudioComponentInstance ci = NewInstance();
    // These locals are passed by address, and the method's noted pointers must equal these same
    // addresses.
    Float32 value = 0;
    Float64 data = 0;
    UInt32 size = sizeof data;
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    AudioBufferList list{};
    struct Case
    {
        const char* name;
        std::function<OSStatus()> call;
        SInt16 selector;
        std::vector<double> numbers;
        std::vector<const void*> pointers;
    };
    // Scopes arrive as their numeric values, for example Output as 2 in GetParameter and Input as
    // 1 in GetProperty. Pointer arguments appear only in the pointers list, in call order.
    const Case cases[] = {
        // The value is a Float32: passed in a floating-point register, it must arrive as 0.25.
        {"SetParameter",
         [&] { return AudioUnitSetParameter(ci, 7, kAudioUnitScope_Global, 3, 0.25f, 11); },
         kAudioUnitSetParameterSelect,
         {7, 0, 3, 0.25, 11},
         {}},
        {"GetParameter",
         [&] { return AudioUnitGetParameter(ci, 9, kAudioUnitScope_Output, 1, &value); },
         kAudioUnitGetParameterSelect,
         {9, 2, 1},
         {&value}},
        {"GetProperty",
         [&] { return AudioUnitGetProperty(ci, 2, kAudioUnitScope_Input, 4, &data, &size); },
         kAudioUnitGetPropertySelect,
         {2, 1, 4},
         {&data, &size}},
        {"SetProperty",
         [&] { return AudioUnitSetProperty(ci, 14, kAudioUnitScope_Global, 0, &data, 8); },
         kAudioUnitSetPropertySelect,
         {14, 0, 0, 8},
         {&data}},
        {"Render",
         [&] { return AudioUnitRender(ci, &flags, &ts, 1, 512, &list); },
         kAudioUnitRenderSelect,
         {1, 512},
         {&flags, &ts, &list}},
        {"MIDIEvent",
         [&] { return MusicDeviceMIDIEvent(ci, 0x90, 60, 100, 7); },
         kMusicDeviceMIDIEventSelect,
         {0x90, 60, 100, 7},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared per case so that a selector left from the previous case cannot satisfy the
        // check.
        gHeard.selector = 0;
        EXPECT_EQ(c.call(), kAnswer);
        EXPECT_EQ(gHeard.selector, c.selector);
        EXPECT_EQ(gHeard.numbers, c.numbers);
        EXPECT_EQ(gHeard.pointers, c.pointers);
    }
    // A selector the plug-in's Lookup does not give is refused without a call.
    gHeard.selector = 0;
    // Neither selector is in Lookup, so both are refused, and selector staying 0 shows no method
    // ran.
    EXPECT_EQ(AudioUnitScheduleParameters(ci, nullptr, 0), badComponentSelector);
    EXPECT_EQ(AudioUnitInitialize(ci), badComponentSelector);
    EXPECT_EQ(gHeard.selector, 0);
    AudioComponentInstanceDispose(ci);
}

TEST_F(AudioComponentTest, ComponentManagerCallsOnAPlugInInstance)
{
    AudioComponentInstance ci = NewInstance();
    // Without a CanDo of its own, a plug-in implements what its Lookup gives.
    EXPECT_EQ(ComponentFunctionImplemented(ci, kAudioUnitRenderSelect), 1);
    EXPECT_EQ(ComponentFunctionImplemented(ci, kAudioUnitInitializeSelect), 0);
    // Open is a Component Manager selector that Lookup never gives, so it counts as not
    // implemented.
    EXPECT_EQ(ComponentFunctionImplemented(ci, kComponentOpenSelect), 0);
    // Without a Version of its own, it has the version it was registered with.
    EXPECT_EQ(GetComponentVersion(ci), 0x20304);

    // A block that a host fills itself is read in the layout of this process and sent to the
    // method with typed arguments.
    std::vector<long> block(2 + 1 + 5, 0);
    // block is zero-filled memory wide enough for the ComponentParameters header plus parameter
    // slots. cp views it as a parameter block.
    auto* cp = reinterpret_cast<ComponentParameters*>(block.data());
    // Each value is copied to the start of its long-sized slot, at offsetof(params) plus slot
    // times sizeof(long), whatever the value's own size.
    const auto put = [&](size_t slot, auto value) {
        std::memcpy(reinterpret_cast<char*>(cp) + offsetof(ComponentParameters, params) +
                        slot * sizeof(long),
                    &value, sizeof value);
    };
#if defined(__LP64__)
    // On LP64 the instance sits in slot 0 and arguments follow in order: argument 0 goes to slot 1
    // and argument 4 to slot 5.
    const auto argument = [](size_t idx, size_t) { return 1 + idx; };
    const size_t instanceSlot = 0;
#else
    // Otherwise arguments are stored in reverse with the instance last. With n = 5, argument 0
    // goes to slot 4, argument 4 to slot 0, and the instance to slot 5.
    const auto argument = [](size_t idx, size_t n) { return n - 1 - idx; };
    const size_t instanceSlot = 5;
#endif
    cp->what = kAudioUnitSetParameterSelect;
    // paramSize counts only the five argument slots, not the instance slot.
    cp->paramSize = 5 * sizeof(long);
    put(instanceSlot, ci);
    put(argument(0, 5), UInt32{5});
    put(argument(1, 5), UInt32{kAudioUnitScope_Global});
    put(argument(2, 5), UInt32{1});
    // A Float32 written into an integer slot must be read back as a float to arrive as -3.5.
    put(argument(3, 5), Float32{-3.5f});
    put(argument(4, 5), UInt32{64});
    EXPECT_EQ(CallComponentDispatch(cp), kAnswer);
    // The noted values follow argument order whichever slot layout was used.
    EXPECT_EQ(gHeard.numbers, (std::vector<double>{5, 0, 1, -3.5, 64}));
    // Too few slots for the call's arguments, a selector no call has, one the plug-in lacks.
    cp->paramSize = 4 * sizeof(long);
    put(instanceSlot, ci);
    EXPECT_EQ(CallComponentDispatch(cp), paramErr);
    cp->what = 0x55;
    EXPECT_EQ(CallComponentDispatch(cp), badComponentSelector);
    // Initialize is a real call, but this plug-in's Lookup lacks it.
    cp->what = kAudioUnitInitializeSelect;
    cp->paramSize = 0;
    put(instanceSlot, ci);
    EXPECT_EQ(CallComponentDispatch(cp), badComponentSelector);
    AudioComponentInstanceDispose(ci);
}
