// SPDX-License-Identifier: MIT
// Event listeners: which registrations an event reaches, and the value a change carries.
#include <AudioToolbox/AudioToolbox.h>

#include "FourCC.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One callback delivery: the registered object, the event type, the parameter ID and the value
// passed in.
struct Delivery
{
    void* object;
    AudioUnitEventType type;
    AudioUnitParameterID id;
    float value;
};

// Listener callback, where refCon is the vector that records this listener's deliveries.
void Collect(void* refCon, void* object, const AudioUnitEvent* e, UInt64, AudioUnitParameterValue v)
{
    static_cast<std::vector<Delivery>*>(refCon)->push_back(
        {object, e->mEventType, e->mArgument.mParameter.mParameterID, v});
}

// Builds a parameter event on the unit's global scope, element 0.
AudioUnitEvent ParamEvent(AudioUnitEventType type, AudioUnit unit, AudioUnitParameterID id)
{
    AudioUnitEvent e{};
    e.mEventType = type;
    e.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
    return e;
}

// A unit of our own that answers parameter reads with ten times the parameter ID.
ComponentResult ParamEntry(ComponentParameters* cp, Handle)
{
    // Other selectors are answered with noErr and do nothing.
    if (cp->what == kAudioUnitGetParameterSelect)
    {
        // (id, scope, element, out value): after the instance in a 64-bit process, reversed
        // before it in a 32-bit one.
#if defined(__LP64__)
        const long idSlot = cp->params[1], outSlot = cp->params[4];
#else
        const long idSlot = cp->params[3], outSlot = cp->params[0];
#endif
        // The ID is taken from the slot's value and the result is written through the output
        // pointer, so parameter 2 reads as 20.
        auto id = static_cast<AudioUnitParameterID>(idSlot);
        *reinterpret_cast<Float32*>(outSlot) = 10.0f * static_cast<float>(id);
    }
    return noErr;
}

} // namespace

TEST(EventListeners, EventsReachMatchingRegistrationsOnly)
{
    ComponentDescription d{FourCC("aufx"), FourCC("evnt"), FourCC("Test"), 0, 0};
    Component c = RegisterComponent(&d, ParamEntry, 0, nullptr, nullptr, nullptr);
    ComponentInstance unit = OpenComponent(c);
    ComponentInstance other = OpenComponent(c);
    std::vector<Delivery> heard, heardByOther;
    AUEventListenerRef listener = nullptr, second = nullptr;
    // One listener runs on the current run loop and one has none; each collects into its own
    // vector.
    ASSERT_EQ(AUEventListenerCreate(Collect, &heard, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                                    0, 0, &listener),
              noErr);
    ASSERT_EQ(AUEventListenerCreate(Collect, &heardByOther, nullptr, nullptr, 0, 0, &second),
              noErr);
    int objA = 0, objB = 0;
    AudioUnitEvent any =
        ParamEvent(kAudioUnitEvent_ParameterValueChange, unit, kAUParameterListener_AnyParameter);
    AudioUnitEvent begin3 = ParamEvent(kAudioUnitEvent_BeginParameterChangeGesture, unit, 3);
    AUEventListenerAddEventType(listener, &objA, &any);
    AUEventListenerAddEventType(listener, &objB, &begin3);
    AudioUnitEvent onOther = ParamEvent(kAudioUnitEvent_ParameterValueChange, other, 2);
    // second listens only to other, so events of unit never reach it.
    AUEventListenerAddEventType(second, &objA, &onOther);

    AudioUnitEvent change2 = ParamEvent(kAudioUnitEvent_ParameterValueChange, unit, 2);
    // No sender listener or object is given, so every matching registration is called.
    AUEventListenerNotify(nullptr, nullptr, &change2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object, &objA);
    EXPECT_EQ(heard[0].value, 20.0f); // read back from the unit
    EXPECT_TRUE(heardByOther.empty());

    AudioUnitEvent begin = ParamEvent(kAudioUnitEvent_BeginParameterChangeGesture, unit, 3);
    AUEventListenerNotify(nullptr, nullptr, &begin);
    // Parameter 4 has no gesture registration, so only begin3 adds a delivery.
    AudioUnitEvent begin4 = ParamEvent(kAudioUnitEvent_BeginParameterChangeGesture, unit, 4);
    AUEventListenerNotify(nullptr, nullptr, &begin4);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].object, &objB);

    // The sender is left out: by listener, and by object.
    AUEventListenerNotify(listener, nullptr, &change2);
    // objA is the object of the any-parameter registration, so naming it as the sender suppresses
    // that delivery.
    AUEventListenerNotify(nullptr, &objA, &change2);
    EXPECT_EQ(heard.size(), 2u);

    EXPECT_EQ(AUEventListenerRemoveEventType(listener, &objA, &any), noErr);
    AUEventListenerNotify(nullptr, nullptr, &change2);
    EXPECT_EQ(heard.size(), 2u);
    // Removing a registration that is already gone fails.
    EXPECT_NE(AUEventListenerRemoveEventType(listener, &objA, &any), noErr);

    EXPECT_EQ(AUListenerDispose(listener), noErr);
    EXPECT_EQ(AUListenerDispose(second), noErr);
    // A second dispose of the same listener fails.
    EXPECT_NE(AUListenerDispose(second), noErr);
    CloseComponent(unit);
    CloseComponent(other);
    UnregisterComponent(c);
}
