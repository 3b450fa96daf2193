// SPDX-License-Identifier: MIT
// What the plugin tells the host: parameter gestures through the event notification, preset
// and latency changes to property listeners, and what it learns from the host callbacks.
#include "AuTestComponent.h"

namespace
{

// One property-listener notification as Record saw it; the unit argument is dropped because every
// test listens on a single unit.
struct Heard
{
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    AudioUnitElement element;
};

// Property listener proc; refCon must point to a std::vector<Heard>, and each notification is
// appended in arrival order, so a test counts notifications by the vector's size.
void Record(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope scope,
            AudioUnitElement element)
{
    static_cast<std::vector<Heard>*>(refCon)->push_back({id, scope, element});
}

// Values the three host callbacks hand back; the order of the fields matters because the tests
// fill it by aggregate initialisation: beat, tempo, numerator, denominator, downBeat, playing,
// cycling, sample, cycleStart, cycleEnd.
struct FakeHost
{
    Float64 beat = 0, tempo = 0;
    Float32 numerator = 0;
    UInt32 denominator = 0;
    Float64 downBeat = 0;
    Boolean playing = false, cycling = false;
    Float64 sample = 0, cycleStart = 0, cycleEnd = 0;
};

OSStatus BeatAndTempo(void* ud, Float64* beat, Float64* tempo)
{
    auto* h = static_cast<FakeHost*>(ud);
    *beat = h->beat;
    *tempo = h->tempo;
    return noErr;
}

// Reports zero samples to the next beat; only the signature and the bar start come from the fake
// host.
OSStatus MusicalTime(void* ud, UInt32* toNext, Float32* num, UInt32* den, Float64* downBeat)
{
    auto* h = static_cast<FakeHost*>(ud);
    *toNext = 0;
    *num = h->numerator;
    *den = h->denominator;
    *downBeat = h->downBeat;
    return noErr;
}

// The changed flag is always false, so the reset test depends only on the playing value.
OSStatus Transport(void* ud, Boolean* playing, Boolean* changed, Float64* sample, Boolean* cycling,
                   Float64* start, Float64* end)
{
    auto* h = static_cast<FakeHost*>(ud);
    *playing = h->playing;
    *changed = false;
    *sample = h->sample;
    *cycling = h->cycling;
    *start = h->cycleStart;
    *end = h->cycleEnd;
    return noErr;
}

} // namespace

TEST_F(AuUnitTest, GesturesArePostedAsBeginChangeEndEvents)
{
    unit->ListenToParameterEvents();
    // A second instance that also listens, to prove the events reach only the unit whose plugin
    // sent them.
    AuInstance other(AuTestComponent());
    other.ListenToParameterEvents();
    // The value is set to 2 before the gesture, so the 0.5 passed below is not what a listener
    // reads back.
    unit->SetParameter(AuTestPlugin::kMode, 2.0f);

    Plugin().BeginInformHostOfParamChange(AuTestPlugin::kMode);
    Plugin().InformHostOfParamChange(AuTestPlugin::kMode, 0.5);
    Plugin().EndInformHostOfParamChange(AuTestPlugin::kMode);

    const auto& events = unit->Events();
    ASSERT_EQ(events.size(), 3u);
    const AuEvent::Kind order[] = {AuEvent::Kind::BeginGesture, AuEvent::Kind::ParameterValue,
                                   AuEvent::Kind::EndGesture};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(events[i].kind, order[i]);
        EXPECT_EQ(events[i].id, static_cast<UInt32>(AuTestPlugin::kMode));
        EXPECT_EQ(events[i].scope, kAudioUnitScope_Global);
        EXPECT_EQ(events[i].element, 0u);
    }
    // The value is not sent; the host reads it back, and gets the real value.
    EXPECT_EQ(events[1].value, 2.0f);
    EXPECT_TRUE(other.Events().empty()); // events name their unit
}

TEST_F(AuUnitTest, EditorValuePathInformsTheHost)
{
    unit->ListenToParameterEvents();
    // The host is expected to read back 12.0 rather than the 1.0 passed here, so the editor's
    // value is converted before the host sees it.
    Plugin().SetParameterFromGUI(AuTestPlugin::kGain, 1.0);
    ASSERT_EQ(unit->Events().size(), 1u);
    EXPECT_EQ(unit->Events()[0].kind, AuEvent::Kind::ParameterValue);
    EXPECT_EQ(unit->Events()[0].value, 12.0f);
}

TEST_F(AuUnitTest, PresetAndLatencyChangesReachTheirListeners)
{
    std::vector<Heard> heard;
    AudioUnitAddPropertyListener(U(), kAudioUnitProperty_PresentPreset, Record, &heard);
    AudioUnitAddPropertyListener(U(), kAudioUnitProperty_Latency, Record, &heard);
    // Both listeners are installed, but only the preset one may fire; a latency notification here
    // would make the size 2.
    Plugin().TellHostPresetChanged();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, static_cast<AudioUnitPropertyID>(kAudioUnitProperty_PresentPreset));
    EXPECT_EQ(heard[0].scope, kAudioUnitScope_Global);

    heard.clear();
    unit->Reset(); // the test plugin reports its latency on every reset
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, static_cast<AudioUnitPropertyID>(kAudioUnitProperty_Latency));

    // Writing a property calls its listeners, with element 0.
    heard.clear();
    AudioUnitAddPropertyListener(U(), kAudioUnitProperty_StreamFormat, Record, &heard);
    // Element 0 of the input scope, so the recorded scope must be Input and not Global.
    unit->TrySetStreamFormat(kAudioUnitScope_Input, 0, 44100.0, 2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].scope, kAudioUnitScope_Input);
    EXPECT_EQ(heard[0].element, 0u);
}

TEST_F(AuUnitTest, ListenersReadTheNewValue)
{
    AuPropertyReadBack reader;
    reader.Listen(U());
    unit->SetSampleRate(48000.0);
    // The sample rate is set first because listeners read latency in seconds: 96 samples at 48000
    // Hz gives 0.002.
    Plugin().SetLatency(96);
    ASSERT_FALSE(reader.latencies.empty());
    EXPECT_DOUBLE_EQ(reader.latencies.back(), 96 / 48000.0);

    unit->SetStreamFormat(kAudioUnitScope_Output, 0, 48000.0, 2);
    // Each format write notifies once, and the reader sees the new channel count each time: 2,
    // then 1.
    unit->SetStreamFormat(kAudioUnitScope_Output, 0, 48000.0, 1);
    ASSERT_EQ(reader.channels.size(), 2u);
    EXPECT_EQ(reader.channels[0], 2u);
    EXPECT_EQ(reader.channels[1], 1u);
}

TEST_F(AuUnitTest, TransportComesFromTheHostCallbacks)
{
    TimeInfo t;
    ASSERT_TRUE(Plugin().GetTime(&t));
    // Before any callbacks are installed, GetTime still succeeds, with tempo 120 and sample
    // position -1, while GetSamplePos reports 0.
    EXPECT_EQ(t.tempo, 120.0); // no callbacks: the defaults
    EXPECT_EQ(t.samplePos, -1.0);
    EXPECT_EQ(Plugin().GetSamplePos(), 0.0);

    FakeHost host{7.5, 96.0, 3.0f, 8, 4.0, true, true, 44100.4, 2.0, 10.0};
    HostCallbackInfo info{&host, BeatAndTempo, MusicalTime, Transport, nullptr};
    ASSERT_EQ(Set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, info, 32), noErr);
    ASSERT_TRUE(Plugin().GetTime(&t));
    EXPECT_EQ(t.tempo, 96.0);
    EXPECT_EQ(t.ppqPos, 7.5);
    EXPECT_EQ(t.numerator, 3);
    EXPECT_EQ(t.denominator, 8);
    EXPECT_EQ(t.lastBar, 4.0);
    EXPECT_EQ(t.samplePos, 44100.4);
    EXPECT_EQ(t.cycleStart, 2.0);
    EXPECT_EQ(t.cycleEnd, 10.0);
    EXPECT_TRUE(t.transportIsRunning);
    EXPECT_TRUE(t.transportLoopEnabled);
    // GetSamplePos gives whole samples, 44100 from 44100.4, while TimeInfo keeps the fraction.
    EXPECT_EQ(Plugin().GetSamplePos(), 44100.0);
    EXPECT_EQ(Plugin().GetTempo(), 96.0);
    int num = 0, den = 0;
    Plugin().GetTimeSignature(&num, &den);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(den, 8);

    // A tempo of 0 keeps the last one seen.
    host.tempo = 0.0;
    EXPECT_EQ(Plugin().GetTempo(), 96.0);
    // Host callbacks are accepted only in the global scope.
    EXPECT_EQ(Set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Input, 0, info),
              kAudioUnitErr_InvalidProperty);
}

TEST_F(AuUnitTest, TransportStartResetsThePluginOnce)
{
    FakeHost host{0, 120.0, 4.0f, 4, 0, false, false, 0, 0, 0};
    HostCallbackInfo info{&host, BeatAndTempo, MusicalTime, Transport, nullptr};
    ASSERT_EQ(Set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, info), noErr);
    // The first call, with playing false, records the stopped state; the change to playing causes
    // one reset, and a second call while still playing adds none.
    Plugin().ResetOnTransportStart();
    const int before = Plugin().resets;
    host.playing = true;
    Plugin().ResetOnTransportStart();
    Plugin().ResetOnTransportStart();
    EXPECT_EQ(Plugin().resets, before + 1);
}

TEST_F(AuUnitTest, HostAnnouncesItself)
{
    struct Case
    {
        const char* name;
        AUNumVersion version;
        int host;
        int packed;
    };
    // The packed version is major << 16 | minor << 8 | bug, where minor and bug are the two
    // nibbles of the third byte: 0x45 gives 4 and 5, 0x10 gives 1 and 0. An empty name is sent as
    // a null host name.
    const Case cases[] = {
        {"Logic Pro X", {0, 0, 0x45, 10}, 21, (10 << 16) | (4 << 8) | 5},
        {"Ableton Live", {0, 0, 0x10, 11}, 9, (11 << 16) | (1 << 8)},
        {"", {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        AUHostIdentifier id{
            c.name[0] ? CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8) : nullptr,
            c.version};
        EXPECT_EQ(Set(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, id), noErr);
        EXPECT_EQ(Plugin().GetHost(), c.host) << c.name;
        EXPECT_EQ(Plugin().GetHostVersion(), c.packed) << c.name;
        if (id.hostName)
            CFRelease(id.hostName);
    }
    // A CFArray passed where a CFString belongs is refused instead of being read as a name.
    AUHostIdentifier wrongType{};
    CFArrayRef array = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    wrongType.hostName = reinterpret_cast<CFStringRef>(array);
    EXPECT_EQ(Set(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, wrongType),
              kAudioUnitErr_InvalidPropertyValue);
    CFRelease(array);
}
