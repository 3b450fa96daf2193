// SPDX-License-Identifier: MIT
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// The handler order expected after a full read: every parameter once, by index.
const std::vector<int> kAllInOrder = {0, 1, 2, 3, 4, 5, 6, 7};

// Reads 8 bytes at pos in native order without a bounds check, so pos + 8 must not pass the end of
// the chunk.
double DoubleAt(const IByteChunk& chunk, int pos)
{
    double v = 0.0;
    std::memcpy(&v, chunk.GetBytes() + pos, sizeof(v));
    return v;
}

// The first n bytes of a chunk holding the given doubles.
IByteChunk ChunkOf(const std::vector<double>& values, int n = -1)
{
    // Negative n keeps all the bytes. n = 20 keeps two whole doubles and half of the third.
    IByteChunk chunk;
    for (double v : values)
        chunk.Put(v);
    if (n >= 0)
        chunk.Resize(n);
    return chunk;
}

// A set of in-range values different from the defaults.
const std::vector<double> kStored = {-60.5, 120.0, 25.0, 3.5, 75.0, -6.0, 1.0, 1.0};
} // namespace

TEST(StateChunk, EightParametersMakeSixtyFourBytesOfDoubles)
{
    TestPlugin plugin;
    IByteChunk chunk;
    // The state is one 8-byte double per parameter in index order, with no header.
    ASSERT_TRUE(plugin.SerializeParams(&chunk));
    ASSERT_EQ(chunk.Size(), 64);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(DoubleAt(chunk, 8 * i), plugin.GetParam(i)->Value()) << "parameter " << i;
    // -100.0 as a little-endian IEEE-754 double.
    const uint8_t threshold[8] = {0, 0, 0, 0, 0, 0, 0x59, 0xC0};
    EXPECT_EQ(std::memcmp(chunk.GetBytes(), threshold, 8), 0);
}

TEST(StateChunk, SerializeAppendsToWhatIsThere)
{
    TestPlugin plugin;
    IByteChunk chunk;
    // PutStr("head") takes 4 length bytes plus 4 characters, so the parameter doubles start at
    // byte 8.
    chunk.PutStr("head");
    const int start = chunk.Size();
    plugin.SerializeParams(&chunk);
    EXPECT_EQ(chunk.Size(), start + 64);
    EXPECT_EQ(DoubleAt(chunk, start), -100.0);
}

TEST(StateChunk, RoundTripRestoresEveryValueAndCallsTheHandlerInOrder)
{
    TestPlugin plugin;
    const IByteChunk chunk = ChunkOf(kStored);
    // The return value is the position after the last byte read. Every parameter goes through the
    // handler in index order.
    EXPECT_EQ(plugin.UnserializeParams(&chunk, 0), 64);
    EXPECT_EQ(plugin.Values(), kStored);
    EXPECT_EQ(plugin.handled, kAllInOrder);

    IByteChunk again;
    plugin.SerializeParams(&again);
    EXPECT_TRUE(again.IsEqual(chunk));
}

TEST(StateChunk, ReadsFromAStartPosition)
{
    TestPlugin plugin;
    IByteChunk chunk;
    chunk.PutBytes("12345", 5);
    chunk.PutChunk(ChunkOf(kStored));
    // Reading starts after the 5 leading bytes and ends at 5 + 64 = 69.
    EXPECT_EQ(plugin.UnserializeParams(&chunk, 5), 69);
    EXPECT_EQ(plugin.Values(), kStored);
}

TEST(StateChunk, ShortChunkSetsTheFirstMissingParameterAndReportsFailure)
{
    // Compared against when a parameter after the cut must still hold its default.
    const TestPlugin defaults;
    const struct
    {
        int bytes;
        int firstMissing;
        double missingValue; // 0 limited to the parameter's range
    } cases[] = {
        {0, 0, 0.0},  // Threshold -120..0
        {20, 2, 0.0}, // PhantomMix 0..100
        {28, 3, 1.5}, // SubOrder 1.5..4.5
        {15, 1, 1.0}, // PhantomFreq 1..500
        {63, 7, 0.0}, // AdaptivePhant
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
        TestPlugin plugin;
        const IByteChunk chunk = ChunkOf(kStored, c.bytes);
        // For 15 bytes, parameter 0 is whole, parameter 1 has only 7 bytes and becomes 0 clamped
        // into 1..500, which is 1.0. Parameters 2..7 keep their defaults, the call returns -1, and
        // the handler still runs for all 8.
        EXPECT_EQ(plugin.UnserializeParams(&chunk, 0), -1);
        const std::vector<double> values = plugin.Values();
        for (int i = 0; i < 8; ++i)
        {
            const double expected = i < c.firstMissing    ? kStored[i]
                                    : i == c.firstMissing ? c.missingValue
                                                          : defaults.GetParam(i)->Value();
            EXPECT_EQ(values[i], expected) << "parameter " << i;
        }
        EXPECT_EQ(plugin.handled, kAllInOrder);
    }
}

TEST(StateChunk, StartPositionsOutsideTheChunk)
{
    const IByteChunk chunk = ChunkOf(kStored);
    {
        TestPlugin plugin;
        // Nothing can be read at 65, so parameter 0 is the first missing one and becomes 0.
        // Parameter 1 keeps its default 20.
        EXPECT_EQ(plugin.UnserializeParams(&chunk, 65), -1);
        EXPECT_EQ(plugin.GetParam(0)->Value(), 0.0);
        EXPECT_EQ(plugin.GetParam(1)->Value(), 20.0);
    }
    {
        TestPlugin plugin;
        // A start near INT_MAX, where adding 8 would overflow an int, must fail instead of
        // wrapping.
        EXPECT_EQ(plugin.UnserializeParams(&chunk, INT_MAX - 3), -1);
    }
    {
        // A negative position reads nothing but still hands every parameter to the plugin.
        TestPlugin plugin;
        EXPECT_EQ(plugin.UnserializeParams(&chunk, -1), -1);
        EXPECT_EQ(plugin.Values(), TestPlugin().Values());
        EXPECT_EQ(plugin.handled, kAllInOrder);
    }
    {
        TestPlugin plugin;
        // A null chunk fails, but every parameter is still handed to the plugin.
        EXPECT_EQ(plugin.UnserializeParams(nullptr, 0), -1);
        EXPECT_EQ(plugin.handled, kAllInOrder);
    }
}

TEST(StateChunk, StoredValuesOutsideTheRangeAreClamped)
{
    TestPlugin plugin;
    // Each value is clamped to its range: -500 to -120, 1000 to 500, -1 to 0, 9 to 4.5, 1e300 to
    // 100, -13 to -12, 2 to 1 and -1 to 0. The read still succeeds with 64.
    const IByteChunk chunk = ChunkOf({-500.0, 1000.0, -1.0, 9.0, 1e300, -13.0, 2.0, -1.0});
    EXPECT_EQ(plugin.UnserializeParams(&chunk, 0), 64);
    const std::vector<double> expected = {-120.0, 500.0, 0.0, 4.5, 100.0, -12.0, 1.0, 0.0};
    EXPECT_EQ(plugin.Values(), expected);
}

TEST(StateChunk, NonFiniteValuesLeaveTheirParameterUnchanged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both signs of NaN and infinity are tried. Parameters 1 and 5 keep their defaults 20 and 0,
    // the other six take their stored values, and the handler still runs for all 8.
    for (double bad : {nan, -nan, inf, -inf})
    {
        SCOPED_TRACE(bad);
        TestPlugin plugin;
        std::vector<double> values = kStored;
        values[1] = bad;
        values[5] = bad;
        const IByteChunk chunk = ChunkOf(values);
        EXPECT_EQ(plugin.UnserializeParams(&chunk, 0), 64);
        std::vector<double> expected = kStored;
        expected[1] = 20.0;
        expected[5] = 0.0;
        EXPECT_EQ(plugin.Values(), expected);
        EXPECT_EQ(plugin.handled, kAllInOrder);
    }
}

TEST(StateChunk, ReadStateAndWriteStateUseTheParameterChunk)
{
    TestPlugin a;
    a.GetParam(4)->SetValueClamped(33.0);
    IByteChunk chunk;
    // WriteState and ReadState use the same 64-byte parameter chunk, so one plugin's state moves
    // to another.
    ASSERT_TRUE(a.WriteState(&chunk));
    TestPlugin b;
    EXPECT_EQ(b.ReadState(&chunk, 0), 64);
    EXPECT_EQ(b.GetParam(4)->Value(), 33.0);
}
