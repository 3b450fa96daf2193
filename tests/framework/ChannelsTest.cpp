// SPDX-License-Identifier: MIT
#include "HostIdentity.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One channel configuration: inputs, outputs and side-chain inputs, with equality and printing so
// that gtest can compare and show vectors of them.
struct Io
{
    int nIn, nOut, nSidechain;
    bool operator==(const Io& o) const
    {
        return nIn == o.nIn && nOut == o.nOut && nSidechain == o.nSidechain;
    }
};

std::ostream& operator<<(std::ostream& os, const Io& io)
{
    return os << "(" << io.nIn << "," << io.nOut << "," << io.nSidechain << ")";
}

// The plugin's parsed configurations, in the order the plugin lists them.
std::vector<Io> Configurations(const IAudioPlugin& plugin)
{
    std::vector<Io> ios;
    for (int i = 0; i < plugin.NChannelIO(); ++i)
    {
        const IAudioPlugin::ChannelIO* io = plugin.GetChannelIO(i);
        ios.push_back({io->nIn, io->nOut, io->nSidechain});
    }
    return ios;
}

// Instance info that names the host and its plugin interface, with AU unless another is given.
TestInstanceInfo Host(const char* name, int api = kApiAU)
{
    TestInstanceInfo info;
    info.hostName = name;
    info.api = api;
    return info;
}
} // namespace

// Each space-separated token gives one configuration. A configuration's input count includes its
// side-chain, so "2-2-2" becomes (4,2,2). The plugin's totals are the largest counts over all
// configurations: "1-1-1 2-2-0" gives 2 inputs, 2 outputs and 1 side-chain. Missing fields are 0,
// so "1" is (1,0,0), and an unreadable token such as "x" still yields (0,0,0). Extra spaces add no
// configuration.
TEST(ChannelString, ParsesConfigurationsAndSizesTheChannels)
{
    const struct
    {
        const char* text;
        std::vector<Io> ios;
        int inputs, outputs, sidechain;
    } cases[] = {
        {"1-1-0 2-2-0", {{1, 1, 0}, {2, 2, 0}}, 2, 2, 0},
        {"2-2-2", {{4, 2, 2}}, 4, 2, 2},
        {"2-2", {{2, 2, 0}}, 2, 2, 0},
        {"1", {{1, 0, 0}}, 1, 0, 0},
        {"1-1-1 2-2-0", {{2, 1, 1}, {2, 2, 0}}, 2, 2, 1},
        {"0-2-0", {{0, 2, 0}}, 0, 2, 0},
        {"", {}, 0, 0, 0},
        {"1-1-0 ", {{1, 1, 0}}, 1, 1, 0},
        {"  1-1-0   2-2-0", {{1, 1, 0}, {2, 2, 0}}, 2, 2, 0},
        {"x 2-2-0", {{0, 0, 0}, {2, 2, 0}}, 2, 2, 0},
        // Counts no configuration can have are dropped.
        {"-1-1-0 2-2-0", {{2, 2, 0}}, 2, 2, 0},
        {"99999999999-1-0 1-1-0", {{1, 1, 0}}, 1, 1, 0},
        {"200-1-200", {}, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        TestPlugin plugin(c.text);
        EXPECT_EQ(Configurations(plugin), c.ios);
        EXPECT_EQ(plugin.NInChannels(), c.inputs);
        EXPECT_EQ(plugin.NOutChannels(), c.outputs);
        EXPECT_EQ(plugin.NSidechainChannels(), c.sidechain);
    }
}

// -1 stands for any count on that side. (-1,2) is legal because "2-2-0" has two outputs, and
// (-1,3) is not. A plugin without configurations accepts nothing, not even (-1,-1).
TEST(ChannelString, LegalIO)
{
    const TestPlugin plugin("1-1-0 2-2-0");
    const struct
    {
        int nIn, nOut;
        bool legal;
    } cases[] = {{2, 2, true},  {1, 1, true},  {-1, 2, true}, {2, -1, true},  {-1, -1, true},
                 {1, 2, false}, {2, 1, false}, {0, 0, false}, {-1, 3, false}, {3, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(plugin.LegalIO(c.nIn, c.nOut), c.legal) << c.nIn << " in, " << c.nOut << " out";
    EXPECT_FALSE(TestPlugin("").LegalIO(-1, -1));
    EXPECT_TRUE(TestPlugin("2-2-2").LegalIO(4, 2)); // inputs count the side-chain
    EXPECT_FALSE(TestPlugin("2-2-2").LegalIO(2, 2));
}

// With AU, buses get names and channels get no labels. Only buses that some configuration has are
// named: "1-1-0 2-2-0" has no side-chain, so it names one input bus and bus 1 reads "".
TEST(ChannelLabels, AudioUnitNamesBuses)
{
    TestPlugin plugin("2-2-2");
    plugin.SetDefaultChannelLabels();
    EXPECT_STREQ(plugin.GetInputBusName(0), "main input");
    EXPECT_STREQ(plugin.GetInputBusName(1), "sc input");
    EXPECT_STREQ(plugin.GetOutputBusName(0), "output");
    EXPECT_STREQ(plugin.GetInputChannelLabel(0), "");

    TestPlugin plain("1-1-0 2-2-0");
    plain.SetDefaultChannelLabels();
    EXPECT_EQ(plain.NInputBusNames(), 1);
    EXPECT_STREQ(plain.GetInputBusName(0), "main input");
    EXPECT_STREQ(plain.GetInputBusName(1), "");
}

// Under VST2, channels carry labels built from the bus name. When the widest configuration has two
// channels on a bus, they get an L and R suffix; a single channel keeps the bare name. No bus
// names are kept.
TEST(ChannelLabels, OtherInterfacesLabelChannels)
{
    const struct
    {
        const char* channels;
        std::vector<std::string> inputs, outputs;
    } cases[] = {
        {"2-2-2",
         {"main input L", "main input R", "sc input L", "sc input R"},
         {"output L", "output R"}},
        {"1-1-0", {"main input"}, {"output"}},
        {"1-1-1", {"main input", "sc input"}, {"output"}},
        {"1-1-0 2-2-0", {"main input L", "main input R"}, {"output L", "output R"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channels);
        TestPlugin plugin(c.channels, 1, Host("", kApiVST2));
        plugin.SetDefaultChannelLabels();
        for (size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_EQ(plugin.GetInputChannelLabel(static_cast<int>(i)), c.inputs[i]);
        for (size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(plugin.GetOutputChannelLabel(static_cast<int>(i)), c.outputs[i]);
        EXPECT_EQ(plugin.NInputBusNames(), 0);
    }
}

// Names given outside the plugin's buses are ignored, and naming a bus again replaces its name. On
// the default plugin, input bus 1 takes a name and input bus 2 does not, while output bus 3 does.
// An input channel label at 5 is ignored too.
TEST(ChannelLabels, BusNamesAcceptOnlyTheirBuses)
{
    TestPlugin plugin;
    plugin.NameInputBus(2, "third");
    plugin.NameInputBus(-1, "none");
    EXPECT_EQ(plugin.NInputBusNames(), 0);
    plugin.NameInputBus(1, "aux");
    plugin.NameInputBus(1, "sc");
    EXPECT_STREQ(plugin.GetInputBusName(1), "sc");
    EXPECT_STREQ(plugin.GetInputBusName(0), "");
    plugin.NameOutputBus(3, "out 4");
    EXPECT_STREQ(plugin.GetOutputBusName(3), "out 4");
    plugin.LabelInputChannel(5, "nothing");
    EXPECT_STREQ(plugin.GetInputChannelLabel(5), "");
}

namespace
{
// A plugin with a block size, connected as asked.
struct Rig
{
    // The block size is set before the connections, so connecting happens with buffers of that
    // size.
    explicit Rig(const char* channels, int nIn, int nOut, int block = 16,
                 TestInstanceInfo info = TestInstanceInfo())
        : plugin(channels, 1, info)
    {
        plugin.SetBlockSize(block);
        plugin.SetConnections(nIn, nOut);
    }
    TestPlugin plugin;
};

// Samples rising in steps of 0.25 from start; for example Ramp(4, 1) is 1, 1.25, 1.5 and 1.75.
std::vector<float> Ramp(int n, float start)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = start + 0.25f * static_cast<float>(i);
    return v;
}
} // namespace

TEST(BufferBinding, FloatBlocksPassThroughTheDefaultProcessing)
{
    // Both inputs and both outputs are connected, so the second configuration is in use.
    Rig rig("1-1-0 2-2-0", 2, 2);
    std::vector<float> left = Ramp(16, 1.0f), right = Ramp(16, -3.0f);
    std::vector<float> outL(16, 9.0f), outR(16, 9.0f);
    const float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    rig.plugin.RenderFloat(in, out, 16);
    EXPECT_EQ(rig.plugin.blocks, 1);
    EXPECT_EQ(outL, left);
    EXPECT_EQ(outR, right);
}

// Only input 0 is connected, so the host passes one pointer. Input 1 is bound to its own scratch
// buffer, whose silence reaches the right output.
TEST(BufferBinding, UnconnectedChannelsConsumeNoBufferAndReadSilence)
{
    Rig rig("1-1-0 2-2-0", 1, 2);
    EXPECT_TRUE(rig.plugin.InputConnected(0));
    EXPECT_FALSE(rig.plugin.InputConnected(1));
    std::vector<float> mono = Ramp(8, 0.5f);
    std::vector<float> outL(8, 9.0f), outR(8, 9.0f);
    const float* in[] = {mono.data()};
    float* out[] = {outL.data(), outR.data()};
    rig.plugin.RenderFloat(in, out, 8);
    EXPECT_EQ(outL, mono);
    EXPECT_EQ(outR, std::vector<float>(8, 0.0f));
    EXPECT_EQ(rig.plugin.InputSlot(1), rig.plugin.InputScratch(1));
}

// Double buffers are bound as given: each slot is the host's own pointer, with no copy. Output 1
// is not connected, and output 0 receives input 0.
TEST(BufferBinding, DoubleBuffersAreUsedInPlace)
{
    Rig rig("2-2-0", 2, 1);
    std::vector<double> a(4, 1.5), b(4, 2.5), out(4, 0.0);
    double* in[] = {a.data(), b.data()};
    double* outs[] = {out.data()};
    rig.plugin.RenderDouble(in, outs, 4);
    EXPECT_EQ(rig.plugin.InputSlot(0), a.data());
    EXPECT_EQ(rig.plugin.InputSlot(1), b.data());
    EXPECT_EQ(rig.plugin.OutputSlot(0), out.data());
    EXPECT_EQ(out, a);
    EXPECT_FALSE(rig.plugin.OutputConnected(1));
}

// A 32-frame call exceeds the block size of 8, so nothing is processed (blocks stays 0) and the
// outputs are zeroed. The same holds under bypass.
TEST(BufferBinding, BlocksLongerThanTheBlockSizeAreSilencedNotProcessed)
{
    Rig rig("2-2-0", 2, 2, 8);
    std::vector<float> left = Ramp(32, 1.0f), right = Ramp(32, 2.0f);
    std::vector<float> outL(32, 9.0f), outR(32, 9.0f);
    const float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    rig.plugin.RenderFloat(in, out, 32);
    EXPECT_EQ(rig.plugin.blocks, 0);
    EXPECT_EQ(outL, std::vector<float>(32, 0.0f));

    rig.plugin.SetBypassed(true);
    outR.assign(32, 9.0f);
    rig.plugin.RenderFloat(in, out, 32);
    EXPECT_EQ(outR, std::vector<float>(32, 0.0f));
}

// Under bypass, each output is its source input delayed by the latency, and silence fills the
// first samples. A mono input feeds both outputs, and without inputs the outputs stay silent. With
// latency 5, output sample 5 holds input sample 0. With latency 16, the first block is all
// silence.
TEST(BufferBinding, BypassCopiesInputsDelayedByTheLatency)
{
    const struct
    {
        const char* channels;
        int nIn, nOut;
        std::vector<int> sourceOf; // input index each output gets, -1 for silence
    } cases[] = {
        {"1-2-0", 1, 2, {0, 0}},
        {"2-2-0", 2, 2, {0, 1}},
        {"0-2-0", 0, 2, {-1, -1}},
        {"2-1-0", 2, 1, {0}},
    };
    for (const auto& c : cases)
        for (int latency : {0, 5, 16})
        {
            SCOPED_TRACE(std::string(c.channels) + " latency " + std::to_string(latency));
            Rig rig(c.channels, c.nIn, c.nOut);
            rig.plugin.SetLatency(latency);
            rig.plugin.SetBypassed(true);
            std::vector<std::vector<float>> ins = {Ramp(32, 1.0f), Ramp(32, -7.0f)};
            std::vector<std::vector<float>> outs(2, std::vector<float>(32, 9.0f));
            // Two 16-frame calls, so the delay has to carry samples across the block boundary.
            for (int pos = 0; pos < 32; pos += 16)
            {
                const float* in[] = {ins[0].data() + pos, ins[1].data() + pos};
                float* out[] = {outs[0].data() + pos, outs[1].data() + pos};
                rig.plugin.RenderFloat(in, out, 16);
            }
            EXPECT_EQ(rig.plugin.blocks, 0);
            for (int o = 0; o < c.nOut; ++o)
            {
                const int src = c.sourceOf[static_cast<size_t>(o)];
                std::vector<float> expected(32, 0.0f);
                for (int i = latency; i < 32 && src >= 0; ++i)
                    expected[static_cast<size_t>(i)] =
                        ins[static_cast<size_t>(src)][static_cast<size_t>(i - latency)];
                EXPECT_EQ(outs[static_cast<size_t>(o)], expected) << "output " << o;
            }
        }
}

TEST(BufferBinding, BypassLineFollowsTheInputWhileProcessing)
{
    // Bypass switched on after a processed block starts with the input of that block's end,
    // not with silence or samples from an earlier bypass.
    Rig rig("1-1-0", 1, 1);
    rig.plugin.SetLatency(4);
    const std::vector<float> ramp = Ramp(48, 1.0f);
    std::vector<float> out(48, 9.0f);
    for (int pos = 0; pos < 48; pos += 16)
    {
        rig.plugin.SetBypassed(pos >= 16);
        const float* in[] = {ramp.data() + pos};
        float* o[] = {out.data() + pos};
        rig.plugin.RenderFloat(in, o, 16);
    }
    // From sample 16 onwards the output is the input 4 samples back. out[16] is ramp[12] = 1 +
    // 0.25 × 12 = 4, a sample from the processed block, so the delay line was fed while
    // processing.
    for (int i = 16; i < 48; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], ramp[static_cast<size_t>(i - 4)]) << i;
}

TEST(BufferBinding, SetBlockSizeResizesZeroesAndMovesSlots)
{
    Rig rig("2-2-0", 1, 1, 4);
    std::vector<float> in = Ramp(4, 1.0f);
    std::vector<float> out(4);
    const float* ins[] = {in.data()};
    float* outs[] = {out.data()};
    rig.plugin.RenderFloat(ins, outs, 4);
    // After a float call, the float input has been copied into the input's scratch buffer: 1.75 is
    // Ramp(4, 1)[3].
    ASSERT_EQ(rig.plugin.InputScratch(0)[3], 1.75);

    // The same size keeps the buffers as they are.
    rig.plugin.SetBlockSize(4);
    EXPECT_EQ(rig.plugin.InputScratch(0)[3], 1.75);

    // A new size zeroes them, and no slot is left on a freed buffer.
    rig.plugin.SetBlockSize(5000);
    EXPECT_EQ(rig.plugin.GetBlockSize(), 5000);
    EXPECT_EQ(rig.plugin.InputScratch(0)[3], 0.0);
    EXPECT_EQ(rig.plugin.InputSlot(0), rig.plugin.InputScratch(0));
    EXPECT_EQ(rig.plugin.InputSlot(1), rig.plugin.InputScratch(1));
    EXPECT_EQ(rig.plugin.OutputSlot(1), rig.plugin.OutputScratch(1));
    // Every sample of the unconnected input's new buffer reads zero.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(rig.plugin.InputSlot(1)[i], 0.0);
}

// Only hosts identified as Logic mark side-chain inputs as unconnected, and only when they equal
// the main inputs sample for sample. One changed sample on each side-chain channel keeps them
// connected. Cubase and an empty host name never mark them.
TEST(SidechainDuplicate, OnlyLogicMarksRepeatedSidechainInputs)
{
    const struct
    {
        const char* host;
        bool sameSignal;
        bool sidechainConnected;
    } cases[] = {
        {"Logic Pro X", true, false},
        {"Logic Pro X", false, true},
        {"Cubase", true, true},
        {"", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.host << (c.sameSignal ? ", same" : ", different"));
        Rig rig("2-2-2", 4, 2, 16, Host(c.host));
        std::vector<double> l(16, 0.25), r(16, -0.5), scl = l, scr = r;
        if (!c.sameSignal)
        {
            scl[7] = 0.0;
            scr[15] = 0.0;
        }
        std::vector<double> o1(16), o2(16);
        double* in[] = {l.data(), r.data(), scl.data(), scr.data()};
        double* out[] = {o1.data(), o2.data()};
        rig.plugin.RenderDouble(in, out, 16);
        rig.plugin.CheckSidechainDuplicate(16);
        EXPECT_TRUE(rig.plugin.InputConnected(0));
        EXPECT_TRUE(rig.plugin.InputConnected(1));
        EXPECT_EQ(rig.plugin.InputConnected(2), c.sidechainConnected);
        EXPECT_EQ(rig.plugin.InputConnected(3), c.sidechainConnected);
    }
}

TEST(SidechainDuplicate, FlagsFollowEachBlockUnderLogic)
{
    // The host is given by another name for Logic, and the case above expects the same treatment.
    Rig rig("1-1-1", 2, 1, 8, Host("com.apple.logic10"));
    std::vector<double> main(8, 0.5), side(8, 0.5), out(8);
    double* in[] = {main.data(), side.data()};
    double* outs[] = {out.data()};
    rig.plugin.RenderDouble(in, outs, 8);
    rig.plugin.CheckSidechainDuplicate(8);
    EXPECT_TRUE(rig.plugin.IsSidechainDuplicate(1));
    // The double buffers are used in place, so changing side[0] reaches the check without a new
    // render call. The flag is worked out again at each check and clears once the side-chain
    // differs.
    side[0] = 0.0;
    rig.plugin.CheckSidechainDuplicate(8);
    EXPECT_FALSE(rig.plugin.IsSidechainDuplicate(1));
    EXPECT_TRUE(rig.plugin.InputConnected(1));
}
