// SPDX-License-Identifier: MIT
// Component selectors: CanDo, version, listener and notification registration, scheduled
// parameters, the instrument selectors, and what open and close do.
#include "AuTestComponent.h"

#include "AuPutInstance.h"

#include <cstring>
#include <vector>

namespace
{

// Adds 1 to the int behind refCon on each call.
void Listener(void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement)
{
    ++*static_cast<int*>(refCon);
}

// Adds 100 instead, so a total such as 101 shows that each listener fired exactly once.
void OtherListener(void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement)
{
    *static_cast<int*>(refCon) += 100;
}

// Counts each call in the int behind refCon and always returns noErr.
OSStatus Notify(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                AudioBufferList*)
{
    ++*static_cast<int*>(refCon);
    return noErr;
}

} // namespace

/// The unit of the fixture, opened through the factory, and one opened through the entry.
class AuBothWaysTest : public AuUnitTest
{
protected:
    // The base SetUp opens the fixture's unit through the factory. The second instance is then
    // opened through the registered entry function.
    void SetUp() override
    {
        AuUnitTest::SetUp();
        viaEntry = std::make_unique<AuInstance>(AuTestEntryComponent());
    }
    // Both handles, so each test can run the same checks against both ways of opening.
    std::vector<AudioUnit> Units() const { return {U(), viaEntry->Unit()}; }

    std::unique_ptr<AuInstance> viaEntry;
};

TEST_F(AuBothWaysTest, CanDoAnswersTheImplementedSelectors)
{
    for (AudioUnit u : Units())
    {
        for (SInt16 s = -8; s <= 24; ++s)
        {
            // The selectors answered yes are 1–7, 9–11 and 14–17. Every negative selector, 0, 8,
            // 12, 13 and 18–24 must answer 0.
            const bool yes = (s >= 1 && s <= 7) || (s >= 9 && s <= 11) || (s >= 14 && s <= 17);
            EXPECT_EQ(ComponentFunctionImplemented(u, s), yes ? 1 : 0) << "selector " << s;
        }
        // Selector 18 is handled, yet CanDo says no, as hosts have always been told.
        EXPECT_EQ(
            ComponentFunctionImplemented(u, kAudioUnitRemovePropertyListenerWithUserDataSelect), 0);
        EXPECT_EQ(ComponentFunctionImplemented(u, kMusicDeviceMIDIEventSelect), 0);
        // 0x10203 is the version both components are registered with.
        EXPECT_EQ(GetComponentVersion(u), 0x10203);
    }
}

TEST_F(AuBothWaysTest, UnknownSelectorsAndShortBlocksAreRefused)
{
    for (AudioUnit u : Units())
    {
        // A zeroed block of eight longs is reinterpreted as ComponentParameters.
        long block[8] = {};
        auto* cp = reinterpret_cast<ComponentParameters*>(block);
        cp->what = 0x55;
        AuPutInstance(cp, u);
        // 0x55 is a selector the unit does not know, so the dispatch returns badComponentSelector.
        EXPECT_EQ(CallComponentDispatch(cp), badComponentSelector);
        // A get-property block that carries two of its five arguments.
        cp->what = kAudioUnitGetPropertySelect;
        // paramSize announces only two longs of arguments, too few for a get-property call, which
        // gives paramErr.
        cp->paramSize = 2 * sizeof(long);
        AuPutInstance(cp, u);
        EXPECT_EQ(CallComponentDispatch(cp), paramErr);
    }
}

#if defined(__LP64__)
TEST_F(AuUnitTest, HandBuiltBlocksInThe64BitLayoutAreReadArgumentByArgument)
{
    // Blocks as a 64-bit Mac packs them for a unit's entry: the instance, then each argument in
    // call order. The entry reads them itself, with no plug-in interface between.
    unit = std::make_unique<AuInstance>(AuTestEntryComponent());
    auto send = [&](SInt16 what, std::vector<long> args) {
        // params[0] holds the instance and params[1..n] hold the arguments in call order.
        // paramSize counts only the arguments, not the instance.
        std::vector<long> block(2 + 1 + args.size(), 0);
        auto* cp = reinterpret_cast<ComponentParameters*>(block.data());
        cp->what = what;
        cp->paramSize = static_cast<UInt8>(args.size() * sizeof(long));
        cp->params[0] = reinterpret_cast<long>(U());
        for (size_t i = 0; i < args.size(); ++i)
            cp->params[1 + i] = args[i];
        return CallComponentDispatch(cp);
    };
    // Copies the value's bytes into the start of a zeroed long, so a 4-byte float, UInt32 or
    // SInt16 fills one argument slot with its remaining bytes zero.
    auto slot = [](auto value) {
        long s = 0;
        std::memcpy(&s, &value, sizeof value);
        return s;
    };
    // Reading gain first lets the test show that setting kMode changed nothing else.
    const float gainBefore = unit->GetParameter(AuTestPlugin::kGain);
    // SetParameter(id, scope, element, value, buffer offset)
    EXPECT_EQ(send(kAudioUnitSetParameterSelect,
                   {slot(UInt32{AuTestPlugin::kMode}), slot(UInt32{kAudioUnitScope_Global}),
                    slot(UInt32{0}), slot(2.0f), slot(UInt32{0})}),
              noErr);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kMode), 2.0f);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kGain), gainBefore);

    // GetParameter(id, scope, element, out value)
    Float32 value = -1;
    EXPECT_EQ(send(kAudioUnitGetParameterSelect,
                   {slot(UInt32{AuTestPlugin::kMode}), slot(UInt32{kAudioUnitScope_Global}),
                    slot(UInt32{0}), slot(&value)}),
              noErr);
    EXPECT_EQ(value, 2.0f);

    // GetProperty(id, scope, element, out data, in/out size)
    Float64 rate = 0;
    UInt32 size = sizeof rate;
    EXPECT_EQ(send(kAudioUnitGetPropertySelect, {slot(UInt32{kAudioUnitProperty_SampleRate}),
                                                 slot(UInt32{kAudioUnitScope_Global}),
                                                 slot(UInt32{0}), slot(&rate), slot(&size)}),
              noErr);
    EXPECT_EQ(rate, Plugin().GetSampleRate());
    // The size written back equals the Float64 size that was passed in.
    EXPECT_EQ(size, sizeof rate);

    // CanDo(selector)
    EXPECT_EQ(send(kComponentCanDoSelect, {slot(SInt16{kAudioUnitRenderSelect})}), 1);
    EXPECT_EQ(send(kComponentCanDoSelect,
                   {slot(SInt16{kAudioUnitRemovePropertyListenerWithUserDataSelect})}),
              0);
}
#endif

TEST_F(AuUnitTest, SameListenerAddedTwiceIsKeptOnce)
{
    int calls = 0;
    AudioUnitAddPropertyListener(U(), kAudioUnitProperty_BypassEffect, Listener, &calls);
    AudioUnitAddPropertyListener(U(), kAudioUnitProperty_BypassEffect, Listener, &calls);
    // The same property, procedure and refCon added twice are stored once.
    EXPECT_EQ(Plugin().NPropertyListeners(), 1);
    AudioUnitAddPropertyListener(U(), kAudioUnitProperty_BypassEffect, OtherListener, &calls);
    AudioUnitAddPropertyListener(U(), kAudioUnitProperty_SampleRate, Listener, &calls);
    // A different procedure on the same property, and the same procedure on another property, each
    // count as separate listeners.
    EXPECT_EQ(Plugin().NPropertyListeners(), 3);

    unit->SetBypass(true);
    // Bypass fires both bypass listeners, 1 + 100, but not the sample-rate listener.
    EXPECT_EQ(calls, 101);

    // Removal with user data needs all three to match.
    int other = 0;
    AudioUnitRemovePropertyListenerWithUserData(U(), kAudioUnitProperty_BypassEffect, Listener,
                                                &other);
    // With a different refCon, nothing matches and nothing is removed.
    EXPECT_EQ(Plugin().NPropertyListeners(), 3);
    AudioUnitRemovePropertyListenerWithUserData(U(), kAudioUnitProperty_BypassEffect, Listener,
                                                &calls);
    EXPECT_EQ(Plugin().NPropertyListeners(), 2);
    // Removal without user data matches on property and procedure.
    AudioUnitRemovePropertyListener(U(), kAudioUnitProperty_BypassEffect, OtherListener);
    EXPECT_EQ(Plugin().NPropertyListeners(), 1);
    calls = 0;
    unit->SetBypass(false);
    // Only the sample-rate listener is left, so changing bypass calls nothing.
    EXPECT_EQ(calls, 0);
    // A null procedure is refused with paramErr.
    EXPECT_EQ(AudioUnitAddPropertyListener(U(), kAudioUnitProperty_Latency, nullptr, nullptr),
              paramErr);
}

TEST_F(AuUnitTest, SameRenderNotifyAddedTwiceIsKeptTwice)
{
    int calls = 0;
    AudioUnitAddRenderNotify(U(), Notify, &calls);
    AudioUnitAddRenderNotify(U(), Notify, &calls);
    // Render notifications are not deduplicated: identical procedure and refCon pairs are kept
    // twice.
    EXPECT_EQ(Plugin().NRenderNotify(), 2);
    unit->SetMaxFramesPerSlice(64);
    std::vector<float> l(64), r(64);
    float* outs[2] = {l.data(), r.data()};
    ASSERT_EQ(unit->TryRender(outs, 2, 64, 0.0), noErr);
    EXPECT_EQ(calls, 4); // two procedures, before and after
    AudioUnitRemoveRenderNotify(U(), Notify, &calls);
    // Removing the pair once drops only one of the two identical entries.
    EXPECT_EQ(Plugin().NRenderNotify(), 1);
}

TEST_F(AuUnitTest, ScheduledParametersApplyImmediateEventsUntilTheFirstError)
{
    AudioUnitParameterEvent events[4] = {};
    events[0].parameter = AuTestPlugin::kGain;
    events[0].eventType = kParameterEvent_Immediate;
    events[0].eventValues.immediate.value = -6.0f;
    events[1].parameter = AuTestPlugin::kMode;
    // The ramped event leaves kMode at its value of 1.
    events[1].eventType = kParameterEvent_Ramped;
    events[1].eventValues.ramp.endValue = 3.0f;
    events[2].parameter = AuTestPlugin::kMode;
    events[2].eventType = kParameterEvent_Immediate;
    events[2].scope = kAudioUnitScope_Output; // refused: parameters live in the global scope
    events[2].eventValues.immediate.value = 2.0f;
    // This event follows the refused one and is never applied, so kSwitch stays 0.
    events[3].parameter = AuTestPlugin::kSwitch;
    events[3].eventType = kParameterEvent_Immediate;
    events[3].eventValues.immediate.value = 1.0f;
    EXPECT_EQ(AudioUnitScheduleParameters(U(), events, 4), kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kGain), -6.0f);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kMode), 1.0f);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kSwitch), 0.0f);
    // A null event list with a nonzero count gives paramErr. With a count of zero it gives noErr.
    EXPECT_EQ(AudioUnitScheduleParameters(U(), nullptr, 2), paramErr);
    EXPECT_EQ(AudioUnitScheduleParameters(U(), nullptr, 0), noErr);
}

TEST_F(AuUnitTest, InitialisationPushesEveryParameterThenActivates)
{
    // Clearing the log leaves only the changes that Initialize itself pushes.
    Plugin().paramChanges.clear();
    unit->Initialize();
    // Every parameter, 0 to 3, is pushed in order, followed by a single activation.
    EXPECT_EQ(Plugin().paramChanges, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Plugin().activations, (std::vector<bool>{true}));
    unit->Uninitialize();
    EXPECT_EQ(Plugin().activations, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Plugin().IsActive());
}

TEST_F(AuUnitTest, OpenPrunesEmptyPresetsAndIdentifiesTheHost)
{
    // The test plugin defines both its presets, so none is pruned.
    EXPECT_EQ(Plugin().NPresets(), 2);
    EXPECT_EQ(Plugin().GetHost(), 0); // this test program has no bundle identifier
    // Both strings are the ones CreatePlugin puts into the plugin's InstanceInfo.
    EXPECT_STREQ(Plugin().GetBundleID(), "com.tarnwig.audiounit.test");
    EXPECT_STREQ(Plugin().GetViewClassName(), "Subra_View");
}

TEST_F(AuUnitTest, InstrumentSelectorsAnswerWithoutEffect)
{
    NoteInstanceID note = 0;
    // The note parameters hold two arguments: pitch 61.7 and velocity 100.
    MusicDeviceNoteParams params{2, 61.7f, 100.0f};
    EXPECT_EQ(MusicDeviceStartNote(U(), 0, 0, &note, 0, &params), noErr);
    // The returned note ID is 61, the pitch with its fraction dropped.
    EXPECT_EQ(note, 61u);
    EXPECT_EQ(MusicDeviceStopNote(U(), 0, note, 0), noErr);
    EXPECT_EQ(MusicDeviceMIDIEvent(U(), 0x90, 60, 100, 0), noErr);
    const UInt8 sysex[3] = {0xF0, 0x01, 0xF7};
    EXPECT_EQ(MusicDeviceSysEx(U(), sysex, 3), noErr);
}
