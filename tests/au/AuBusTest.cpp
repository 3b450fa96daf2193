// SPDX-License-Identifier: MIT
// Buses built from the channel configuration, how input buses are fed, and which channel
// counts the unit accepts.
#include "AuTestComponent.h"

#include "AuFloatFormat.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

/// A plugin with any channel configuration, for looking at the buses the binding builds.
class BusProbe : public IAudioPluginAU
{
public:
    // Every argument but the channel string and the instrument flag is fixed, so cases differ only
    // in the buses those two produce.
    BusProbe(const char* channels, bool instrument)
        : IAudioPluginAU(InstanceInfo(), 0, channels, 0, "probe", "", "maker", 0x10000, 1, 2, 0,
                         false, false, instrument)
    {}
    void OnEditorResize(int, int) override {}
};

// Expected layout for one channel configuration: each bus as a pair of its channel count and the
// index of its first plug-in channel, plus the names expected at each index.
struct BusCase
{
    const char* channels;
    bool instrument;
    std::vector<std::pair<int, int>> inBuses;  // (channels, first channel)
    std::vector<std::pair<int, int>> outBuses; // (channels, first channel)
    std::vector<std::string> inNames;
    std::vector<std::string> outNames;
};

} // namespace

TEST(AuBuses, BuiltFromTheChannelConfiguration)
{
    // Worked cases: "2-2-2" makes two stereo inputs starting at channels 0 and 2; "0-5-0" on an
    // instrument splits five outputs into pairs, giving buses of 2, 2 and 1 that start at 0, 2 and
    // 4; "1-1-0 2-2-0" keeps one input bus sized to the widest configuration, 2.
    const BusCase cases[] = {
        {"1-1-0 2-2-0", false, {{2, 0}}, {{2, 0}}, {"input", "aux input"}, {"output"}},
        {"2-2-2", false, {{2, 0}, {2, 2}}, {{2, 0}}, {"main input", "aux input"}, {"output"}},
        {"1-1-1", false, {{1, 0}, {1, 1}}, {{1, 0}}, {"main input", "aux input"}, {"output"}},
        {"0-6-0", true, {}, {{2, 0}, {2, 2}, {2, 4}}, {}, {"output 1", "output 2", "output 3"}},
        {"0-5-0", true, {}, {{2, 0}, {2, 2}, {1, 4}}, {}, {"output 1", "output 2", "output 3"}},
    };
    for (const BusCase& c : cases)
    {
        SCOPED_TRACE(c.channels);
        BusProbe p(c.channels, c.instrument);
        ASSERT_EQ(p.NInBuses(), static_cast<int>(c.inBuses.size()));
        ASSERT_EQ(p.NOutBuses(), static_cast<int>(c.outBuses.size()));
        for (int i = 0; i < p.NInBuses(); ++i)
        {
            EXPECT_EQ(p.GetInBus(i)->nPlugChannels, c.inBuses[static_cast<size_t>(i)].first);
            EXPECT_EQ(p.GetInBus(i)->plugChannelStartIdx, c.inBuses[static_cast<size_t>(i)].second);
            // Before a host feeds or formats a bus, it has no host channel count, marked -1, and
            // is not connected.
            EXPECT_EQ(p.GetInBus(i)->nHostChannels, -1);
            EXPECT_FALSE(p.GetInBus(i)->connected);
        }
        for (int i = 0; i < p.NOutBuses(); ++i)
        {
            EXPECT_EQ(p.GetOutBus(i)->nPlugChannels, c.outBuses[static_cast<size_t>(i)].first);
            EXPECT_EQ(p.GetOutBus(i)->plugChannelStartIdx,
                      c.outBuses[static_cast<size_t>(i)].second);
        }
        // Names are checked by index independently of the bus count, so a case may expect a name
        // for an index past the last bus.
        for (size_t i = 0; i < c.inNames.size(); ++i)
            EXPECT_STREQ(p.GetInputBusName(static_cast<int>(i)), c.inNames[i].c_str());
        for (size_t i = 0; i < c.outNames.size(); ++i)
            EXPECT_STREQ(p.GetOutputBusName(static_cast<int>(i)), c.outNames[i].c_str());
        // The block size before any host sets one is 1024 for every configuration.
        EXPECT_EQ(p.GetBlockSize(), 1024);
    }
}

// Default labels replace the plain "input" name of this layout, seen in the first case above, with
// "main input".
TEST(AuBuses, DefaultLabelsRenameTheBusesForTheAudioUnitInterface)
{
    BusProbe p("1-1-0 2-2-0", false);
    p.SetDefaultChannelLabels();
    EXPECT_STREQ(p.GetInputBusName(0), "main input");
    EXPECT_STREQ(p.GetOutputBusName(0), "output");
}

// Walks one input bus through each way of feeding it and checks the connection type after every
// step; each new feed replaces the one before.
TEST_F(AuUnitTest, InputFeedDecidesTheConnectionType)
{
    AuSourceUnit source(44100.0, 2, nullptr);
    AuInstance upstream(AuTestComponent());
    auto type = [&] { return Plugin().GetInputConnection(0)->connectionType; };
    EXPECT_EQ(type(), IAudioPluginAU::kNotConnected);
    EXPECT_FALSE(Plugin().InputConnected(0));

    // A render-callback feed with no callback still marks the bus fed, takes a host channel count
    // of 2 and reports inputs 0 and 1 connected.
    unit->SetInputProvider(nullptr);
    EXPECT_EQ(type(), IAudioPluginAU::kRenderCallback);
    EXPECT_TRUE(Plugin().InputConnected(0));
    EXPECT_TRUE(Plugin().InputConnected(1));
    EXPECT_EQ(Plugin().GetInBus(0)->nHostChannels, 2);

    // Connecting another unit's output gives a direct connection; a unit of this same test
    // component also exposes its plug-in as upstream storage, which is the fast case.
    unit->ConnectInput(source.Unit());
    EXPECT_EQ(type(), IAudioPluginAU::kDirectNoFastProc);
    EXPECT_EQ(Plugin().GetInputConnection(0)->upstreamUnit, source.Unit());

    unit->ConnectInput(upstream.Unit());
    EXPECT_EQ(type(), IAudioPluginAU::kDirectFastProc);
    EXPECT_EQ(Plugin().GetInputConnection(0)->upstreamStorage, &PluginOf(upstream.Unit()));

    // Setting a callback structure whose procedure is null disconnects the bus again.
    AURenderCallbackStruct none{nullptr, nullptr};
    EXPECT_EQ(Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, none), noErr);
    EXPECT_EQ(type(), IAudioPluginAU::kNotConnected);
    EXPECT_FALSE(Plugin().InputConnected(0));
    EXPECT_STREQ(IAudioPluginAU::ConnectionTypeName(IAudioPluginAU::kDirectFastProc),
                 "DirectFastProc");
}

TEST(AuBuses, AnInputFedWithoutAFormatIsPulledWithinTheChannelLimit)
{
    // More channels on one bus than a pull can carry, and no format from the host: the bus
    // must take no more channels than a format could give it.
    BusProbe p("128-128", false);
    UInt32 pulledBuffers = 0;
    // The feed records in pulledBuffers how many buffers the pull asked for and fills each with
    // 0.5 for the requested frames.
    AURenderCallbackStruct feed{[](void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                   UInt32, UInt32 frames, AudioBufferList* list) -> OSStatus {
                                    *static_cast<UInt32*>(refCon) = list->mNumberBuffers;
                                    for (UInt32 j = 0; j < list->mNumberBuffers; ++j)
                                        std::fill_n(static_cast<float*>(AuBuffers(list)[j].mData),
                                                    frames, 0.5f);
                                    return noErr;
                                },
                                &pulledBuffers};
    ASSERT_EQ(p.SetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &feed,
                            sizeof feed),
              noErr);
    // With no format from the host, the 128 channels are cut to kMaxPullChannels as soon as the
    // feed is set.
    EXPECT_EQ(p.GetInBus(0)->nHostChannels, IAudioPluginAU::kMaxPullChannels);

    // An output list of one buffer with no data and zero size; 64 frames are rendered from sample
    // time 0, so the unit pulls its input through the feed.
    AudioBufferList out{1, {{1, 0, nullptr}}};
    AudioTimeStamp ts{};
    ts.mSampleTime = 0;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    EXPECT_EQ(p.Render(&flags, &ts, 0, 64, &out), noErr);
    // The pull carried exactly the capped number of buffers.
    EXPECT_EQ(pulledBuffers, static_cast<UInt32>(IAudioPluginAU::kMaxPullChannels));
}

TEST_F(AuUnitTest, ConnectionsThatCannotBeMadeAreRefused)
{
    // A unit connected to itself is refused.
    AudioUnitConnection self{U(), 0, 0};
    EXPECT_EQ(Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, self),
              kAudioUnitErr_InvalidProperty);
    // A connection that names no source unit is refused, here on input bus 1.
    AudioUnitConnection noBus{nullptr, 0, 1};
    EXPECT_EQ(Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 1, noBus),
              kAudioUnitErr_InvalidProperty);
    // A source whose output format this unit refuses (3 channels) leaves the bus unfed.
    AuSourceUnit wide(44100.0, 3, nullptr);
    AudioUnitConnection c{wide.Unit(), 0, 0};
    EXPECT_EQ(Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, c),
              kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(Plugin().GetInputConnection(0)->connectionType, IAudioPluginAU::kNotConnected);
    // Output scope is refused.
    AudioUnitConnection output{nullptr, 0, 0};
    EXPECT_EQ(Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Output, 0, output),
              kAudioUnitErr_InvalidProperty);
}

TEST(AuChannels, InitialisationChecksTheProposedChannelCounts)
{
    struct Case
    {
        // A count of 0 leaves that side's format unset.
        int in, out; // 0: no format set
        OSStatus expected;
    };
    // Unequal counts on both sides, 2 to 1 or 1 to 2, fail initialisation with
    // badComponentSelector; setting only one side, or neither, passes.
    const Case cases[] = {
        {0, 0, noErr},
        {2, 2, noErr},
        {1, 1, noErr},
        {2, 1, badComponentSelector},
        {1, 2, badComponentSelector},
        {2, 0, noErr},
        {0, 1, noErr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.in) + " in, " + std::to_string(c.out) + " out");
        AuInstance unit(AuTestComponent());
        if (c.in)
        {
            ASSERT_EQ(unit.TrySetStreamFormat(kAudioUnitScope_Input, 0, 44100.0, c.in), noErr);
        }
        if (c.out)
        {
            ASSERT_EQ(unit.TrySetStreamFormat(kAudioUnitScope_Output, 0, 44100.0, c.out), noErr);
        }
        EXPECT_EQ(unit.TryInitialize(), c.expected);
        // The plug-in becomes active exactly when initialisation succeeds.
        EXPECT_EQ(PluginOf(unit.Unit()).IsActive(), c.expected == noErr);
    }
}

TEST_F(AuUnitTest, ThreeChannelFormatIsRefusedAndLeavesTheBusSilent)
{
    // The input is fed first, so the bus starts connected and the refusal of 3 channels visibly
    // takes that away: host channels drop to 0 and neither input stays connected.
    unit->SetInputProvider(nullptr);
    EXPECT_EQ(unit->TrySetStreamFormat(kAudioUnitScope_Input, 0, 44100.0, 3),
              kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(Plugin().GetInBus(0)->nHostChannels, 0);
    EXPECT_EQ(unit->GetChannels(kAudioUnitScope_Input, 0), 0u);
    EXPECT_FALSE(Plugin().InputConnected(0));
    EXPECT_FALSE(Plugin().InputConnected(1));
    // Until a format is accepted again.
    EXPECT_EQ(unit->TrySetStreamFormat(kAudioUnitScope_Input, 0, 44100.0, 1), noErr);
    // Accepting 1 channel reconnects only input 0.
    EXPECT_TRUE(Plugin().InputConnected(0));
    EXPECT_FALSE(Plugin().InputConnected(1));
}

TEST_F(AuUnitTest, FormatsOfAnActiveUnitMustMatchTheOtherSide)
{
    // While initialised at 2 in and 2 out, a 1-channel output would not match the 2-channel input
    // and is refused; once uninitialised, the same format is taken.
    unit->SetFormat(44100.0, 2, 2);
    unit->Initialize();
    EXPECT_EQ(unit->TrySetStreamFormat(kAudioUnitScope_Output, 0, 44100.0, 1),
              kAudioUnitErr_InvalidProperty);
    unit->Uninitialize();
    EXPECT_EQ(unit->TrySetStreamFormat(kAudioUnitScope_Output, 0, 44100.0, 1), noErr);
}

TEST_F(AuUnitTest, FormatsThatAreNotFloatPcmAreRefused)
{
    struct Case
    {
        const char* name;
        AudioFormatID id;
        AudioFormatFlags flags;
        Float64 rate;
    };
    // One bad field per case: a non-PCM format ID, integer samples without the packed flag, a rate
    // that is not a number, and a rate of 4,000,000 Hz.
    const Case cases[] = {
        {"not PCM", 0x61616320 /* 'aac ' */, kAudioFormatFlagIsFloat, 44100.0},
        {"integer, not packed", kAudioFormatLinearPCM, kAudioFormatFlagIsSignedInteger, 44100.0},
        {"rate not a number", kAudioFormatLinearPCM, kAudioFormatFlagIsFloat, std::nan("")},
        {"rate too high", kAudioFormatLinearPCM, kAudioFormatFlagIsFloat, 4e6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioStreamBasicDescription f{};
        f.mSampleRate = c.rate;
        f.mFormatID = c.id;
        f.mFormatFlags = c.flags;
        f.mChannelsPerFrame = 2;
        EXPECT_EQ(Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f),
                  kAudioUnitErr_InvalidProperty);
        // Each refusal leaves the sample rate at 44100.
        EXPECT_EQ(Plugin().GetSampleRate(), 44100.0);
    }
}

TEST_F(AuUnitTest, OnlySampleLayoutsTheRenderPathReadsAreAccepted)
{
    // The render path reads and writes one buffer of 32-bit native floats per channel: any
    // other layout would have the host's buffers misread, so it is refused, and the format the
    // unit reports is always the one it renders.
    const AudioFormatFlags kFloat = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    const AudioFormatFlags kInt = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    const AudioFormatFlags kSplit = kAudioFormatFlagIsNonInterleaved;
    struct Case
    {
        const char* name;
        AudioFormatFlags flags;
        UInt32 bits, channels, bytesPerFrame;
        OSStatus expected;
    };
    // A one-channel interleaved float frame of 4 bytes has the same layout as one buffer per
    // channel, so it is accepted, while interleaved stereo at 8 bytes per frame is refused.
    const Case cases[] = {
        {"32-bit float, one buffer per channel", kFloat | kSplit, 32, 2, 4, noErr},
        {"32-bit float mono, interleaved", kFloat, 32, 1, 4, noErr},
        {"16-bit integer", kInt | kSplit, 16, 2, 2, kAudioUnitErr_FormatNotSupported},
        {"16-bit integer, interleaved", kInt, 16, 2, 4, kAudioUnitErr_FormatNotSupported},
        {"32-bit integer", kInt | kSplit, 32, 2, 4, kAudioUnitErr_FormatNotSupported},
        {"32-bit float, interleaved", kFloat, 32, 2, 8, kAudioUnitErr_FormatNotSupported},
        {"64-bit float", kFloat | kSplit, 64, 2, 8, kAudioUnitErr_FormatNotSupported},
        {"32-bit float, big-endian", kFloat | kSplit | kAudioFormatFlagIsBigEndian, 32, 2, 4,
         kAudioUnitErr_FormatNotSupported},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
        {
            // A new unit for every case and scope, so a format accepted in an earlier run cannot
            // be the one reported here.
            unit = std::make_unique<AuInstance>(AuTestComponent());
            AudioStreamBasicDescription f = AuFloatFormat(44100.0, c.channels);
            f.mFormatFlags = c.flags;
            f.mBitsPerChannel = c.bits;
            f.mBytesPerFrame = f.mBytesPerPacket = c.bytesPerFrame;
            EXPECT_EQ(Set(kAudioUnitProperty_StreamFormat, scope, 0, f), c.expected);
            AudioStreamBasicDescription reported{};
            ASSERT_EQ(Get(kAudioUnitProperty_StreamFormat, scope, 0, &reported), noErr);
            // Whether the format was accepted or refused, the reported format is the canonical
            // 32-bit float layout for its own channel count, at 4 bytes per frame.
            const AudioStreamBasicDescription canonical =
                AuFloatFormat(44100.0, reported.mChannelsPerFrame);
            EXPECT_EQ(reported.mFormatFlags, canonical.mFormatFlags);
            EXPECT_EQ(reported.mBitsPerChannel, 32u);
            EXPECT_EQ(reported.mBytesPerFrame, 4u);
            // The channel count is compared only when the format was accepted; on refusal only the
            // layout is checked.
            if (c.expected == noErr)
            {
                EXPECT_EQ(reported.mChannelsPerFrame, c.channels);
            }
        }
    }
}

TEST_F(AuUnitTest, StreamFormatRateChangeResetsThePlugin)
{
    // Resets are counted from the fixture's starting value, so any done while setting the unit up
    // do not count.
    const int before = Plugin().resets;
    // Moving the input to 96000 Hz changes the plug-in's rate and resets it once.
    unit->SetStreamFormat(kAudioUnitScope_Input, 0, 96000.0, 2);
    EXPECT_EQ(Plugin().GetSampleRate(), 96000.0);
    EXPECT_EQ(Plugin().resets, before + 1);
    unit->SetStreamFormat(kAudioUnitScope_Output, 0, 96000.0, 2);
    EXPECT_EQ(Plugin().resets, before + 1); // same rate: nothing to rebuild
}
