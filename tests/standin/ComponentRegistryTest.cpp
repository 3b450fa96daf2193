// SPDX-License-Identifier: MIT
// The component registry: finding components, opening and closing instances, and how each
// Audio Unit call is packed into the parameter block its entry receives.
#include <AudioUnit/AudioUnit.h>
#include <AudioUnit/AudioUnitCarbonView.h>

#include "FourCC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

/// What the recording entry saw of the last call.
struct Seen
{
    SInt16 what = 0;
    UInt8 paramSize = 0;
    std::vector<long> slots; // params[0 .. n], the instance slot included
    Handle storage = nullptr;
    int opens = 0;
    int closes = 0;
    ComponentResult openResult = noErr;
};
Seen gSeen;

ComponentResult RecordingEntry(ComponentParameters* cp, Handle storage)
{
    gSeen.what = cp->what;
    gSeen.paramSize = cp->paramSize;
    gSeen.storage = storage;
    // paramSize counts only the arguments, so one extra slot is copied to keep the instance slot
    // at whichever end it sits. For five long-sized arguments n is 5 and six slots are stored.
    const size_t n = cp->paramSize / sizeof(long);
    gSeen.slots.assign(cp->params, cp->params + n + 1);
    if (cp->what == kComponentOpenSelect)
    {
        ++gSeen.opens;
        // Sets the new instance's storage to gSeen's address, so every later call's storage
        // argument, and GetComponentInstanceStorage, can be checked against it.
        SetComponentInstanceStorage(reinterpret_cast<ComponentInstance>(cp->params[0]),
                                    reinterpret_cast<Handle>(&gSeen));
        return gSeen.openResult;
    }
    if (cp->what == kComponentCloseSelect)
        ++gSeen.closes;
    // Every other selector gets this distinctive result, so a test can see that the entry's return
    // value reaches the caller unchanged.
    return 42;
}

ComponentDescription Describe(OSType type, OSType subtype, OSType maker, UInt32 flags = 0,
                              UInt32 mask = 0)
{
    // Fields in declaration order: type, subtype, manufacturer, flags, then the flags mask.
    return ComponentDescription{type, subtype, maker, flags, mask};
}

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSeen = Seen();
        // Registered with flags 5, which the mask cases of FindsComponentsByDescription test
        // against.
        ComponentDescription d = Describe(FourCC("aufx"), FourCC("rec1"), FourCC("Test"), 5);
        component = RegisterComponent(&d, RecordingEntry, 0, nullptr, nullptr, nullptr);
        ASSERT_NE(component, nullptr);
    }
    // Unregistering fails while instances are open, so every test must close each instance it
    // opened for this check to pass.
    void TearDown() override { EXPECT_EQ(UnregisterComponent(component), noErr); }
    Component component = nullptr;
};

// Reads the first sizeof(T) bytes of a slot as a T, the way an argument narrower than a long, such
// as a UInt32, Float32, SInt16 or pointer, is read back from its slot.
template <class T>
T SlotValue(long slot)
{
    T v;
    std::memcpy(&v, &slot, sizeof v);
    return v;
}

} // namespace

TEST(ComponentCodes, FourCharacterCodesSpellTheirNames)
{
    const struct
    {
        OSType code;
        const char* text;
    } codes[] = {
        {kAudioUnitType_Effect, "aufx"},
        {kAudioUnitCarbonViewComponentType, "auvw"},
        {kAUCarbonViewSubType_Generic, "gnrc"},
    };
    for (const auto& c : codes)
    {
        // Takes the most significant byte first, so the code built by FourCC("aufx") spells 'a',
        // 'u', 'f', 'x', followed by a terminator.
        char spelled[5] = {static_cast<char>(c.code >> 24), static_cast<char>(c.code >> 16),
                           static_cast<char>(c.code >> 8), static_cast<char>(c.code), 0};
        EXPECT_STREQ(spelled, c.text);
    }
}

TEST_F(RegistryTest, FindsComponentsByDescription)
{
    struct Case
    {
        ComponentDescription looking;
        bool found;
    };
    const Case cases[] = {
        {Describe(FourCC("aufx"), FourCC("rec1"), FourCC("Test")), true},
        {Describe(0, 0, 0), true}, // zero fields match anything
        {Describe(FourCC("aufx"), 0, FourCC("Test")), true},
        {Describe(FourCC("aumu"), 0, 0), false},
        {Describe(0, FourCC("rec2"), 0), false},
        {Describe(0, 0, 0, 5, 0xFF), true}, // flags compared under the mask
        {Describe(0, 0, 0, 4, 0xFF), false},
        {Describe(0, 0, 0, 4, 0x04), true},
    };
    for (const Case& c : cases)
    {
        bool found = false;
        // Walks every match from the start, and other registered components may match too, so a
        // case counts as found only if the walk reaches this fixture's component.
        for (Component it = FindNextComponent(nullptr, &c.looking); it;
             it = FindNextComponent(it, &c.looking))
            found = found || it == component;
        EXPECT_EQ(found, c.found) << c.looking.componentSubType << " " << c.looking.componentFlags;
    }
    ComponentDescription d{};
    EXPECT_EQ(GetComponentInfo(component, &d, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(d.componentSubType, static_cast<OSType>(FourCC("rec1")));
    // Registration with a null entry is refused and returns nullptr.
    EXPECT_EQ(RegisterComponent(&d, nullptr, 0, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(RegistryTest, OpenHandsTheEntryItsInstanceAndCloseEndsIt)
{
    ComponentInstance ci = nullptr;
    ASSERT_EQ(OpenAComponent(component, &ci), noErr);
    EXPECT_EQ(gSeen.opens, 1);
    // The open call passes the new instance to the entry in its first slot.
    EXPECT_EQ(gSeen.slots[0], reinterpret_cast<long>(ci));
    EXPECT_EQ(GetComponentInstanceStorage(ci), reinterpret_cast<Handle>(&gSeen));
    ComponentDescription d{};
    // An instance is accepted where a component is expected and reports its component's
    // description.
    EXPECT_EQ(GetComponentInfo(reinterpret_cast<Component>(ci), &d, nullptr, nullptr, nullptr),
              noErr);
    EXPECT_EQ(d.componentType, static_cast<OSType>(FourCC("aufx")));
    // A component with open instances stays registered.
    EXPECT_NE(UnregisterComponent(component), noErr);
    EXPECT_EQ(CloseComponent(ci), noErr);
    EXPECT_EQ(gSeen.closes, 1);
    // A second close of the same instance fails, and an Audio Unit call on the closed instance is
    // rejected as a bad instance.
    EXPECT_EQ(CloseComponent(ci), invalidComponentID);
    EXPECT_EQ(AudioUnitInitialize(ci), badComponentInstance);
}

TEST_F(RegistryTest, FailedOpenIsClosedAndLeavesNoInstance)
{
    gSeen.openResult = memFullErr;
    // Non-null on purpose, so the check below proves that a failed open writes nullptr back.
    ComponentInstance ci = reinterpret_cast<ComponentInstance>(&gSeen);
    EXPECT_EQ(OpenAComponent(component, &ci), memFullErr);
    EXPECT_EQ(ci, nullptr);
    // The entry is sent a close after its own failed open, and that close is counted here.
    EXPECT_EQ(gSeen.closes, 1);
}

TEST_F(RegistryTest, CallsPackTheirArgumentsAsThePlatformDoesForTheProcessWidth)
{
    // 64-bit: the instance, then the arguments in call order; 32-bit: the arguments in
    // reverse, then the instance.
    auto argument = [](size_t idx, size_t n) {
#if defined(__LP64__)
        return (void)n, 1 + idx;
#else
        return n - 1 - idx;
#endif
    };
#if defined(__LP64__)
    const size_t instanceSlot = 0;
#else
    const size_t instanceSlot = 5;
#endif
    ComponentInstance ci = OpenComponent(component);
    ASSERT_NE(ci, nullptr);
    Float32 out = 0;
    EXPECT_EQ(AudioUnitSetParameter(ci, 7, kAudioUnitScope_Global, 3, 0.25f, 11), 42);
    EXPECT_EQ(gSeen.what, kAudioUnitSetParameterSelect);
    // Five arguments are each widened to one long slot, making six slots in all with the instance.
    EXPECT_EQ(gSeen.paramSize, 5 * sizeof(long));
    ASSERT_EQ(gSeen.slots.size(), 6u);
    EXPECT_EQ(SlotValue<UInt32>(gSeen.slots[argument(0, 5)]), 7u);     // inID
    EXPECT_EQ(SlotValue<UInt32>(gSeen.slots[argument(1, 5)]), 0u);     // inScope
    EXPECT_EQ(SlotValue<UInt32>(gSeen.slots[argument(2, 5)]), 3u);     // inElement
    EXPECT_EQ(SlotValue<Float32>(gSeen.slots[argument(3, 5)]), 0.25f); // inValue
    EXPECT_EQ(SlotValue<UInt32>(gSeen.slots[argument(4, 5)]), 11u);    // inBufferOffsetInFrames
    EXPECT_EQ(gSeen.slots[instanceSlot], reinterpret_cast<long>(ci));
    EXPECT_EQ(gSeen.storage, reinterpret_cast<Handle>(&gSeen));

    AudioUnitGetParameter(ci, 9, kAudioUnitScope_Output, 1, &out);
    EXPECT_EQ(gSeen.what, kAudioUnitGetParameterSelect);
    EXPECT_EQ(SlotValue<UInt32>(gSeen.slots[argument(0, 4)]), 9u);
    // An output argument travels as its pointer, here the address of out.
    EXPECT_EQ(SlotValue<Float32*>(gSeen.slots[argument(3, 4)]), &out);

    // The query reaches the entry as kComponentCanDoSelect with the asked-for selector as its
    // single argument, and the entry's answer comes back.
    EXPECT_EQ(ComponentFunctionImplemented(ci, kAudioUnitRenderSelect), 42);
    EXPECT_EQ(gSeen.what, kComponentCanDoSelect);
    EXPECT_EQ(SlotValue<SInt16>(gSeen.slots[argument(0, 1)]), kAudioUnitRenderSelect);
    EXPECT_EQ(CloseComponent(ci), noErr);
}
