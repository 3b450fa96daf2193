// SPDX-License-Identifier: MIT
#include "SecureRestarter.h"
#include "Windows.h"

#include "BufTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Tests that SecureRestarter fades the next block in once and then disarms. A fresh restarter is
// armed. On the next non-empty block, it multiplies the first half of each channel of that block's
// length by the rising half of a Hann window of the same length. After that it leaves blocks alone
// until Arm is called. A channel of another length, a one-sample block and an empty channel list
// are the edge cases.
TEST(SecureRestarter, FadesTheFirstHalfOfTheFirstBlockOnly)
{
    SecureRestarter restarter;
    ChannelList channels(2);
    channels[0] = MakeBuf(std::vector<double>(64, 1.0));
    channels[1] = MakeBuf(std::vector<double>(64, -2.0));
    restarter.Apply(channels);

    FwTypedBuf<double> hann;
    MakeHann(64, hann);
    for (int i = 0; i < 64; ++i)
    {
        // For a 64-sample block the first 32 samples take Hann value i, and from sample 32 on the
        // factor is 1. Hann starts at exactly 0 and is symmetric, so sample 31 is still below the
        // peak.
        const double fade = i < 32 ? hann[i] : 1.0;
        EXPECT_EQ(channels[0][i], fade) << "sample " << i;
        EXPECT_EQ(channels[1][i], -2.0 * fade) << "sample " << i;
    }
    EXPECT_EQ(channels[0][0], 0.0);
    EXPECT_LT(channels[0][31], 1.0);

    // Applied again without re-arming: nothing changes.
    const std::vector<double> before = ToVec(channels[0]);
    restarter.Apply(channels);
    EXPECT_EQ(ToVec(channels[0]), before);

    // Re-armed, with another block length: the fade is rebuilt for it.
    restarter.Arm();
    channels[0] = MakeBuf(std::vector<double>(10, 1.0));
    channels[1] = MakeBuf(std::vector<double>(10, 1.0));
    restarter.Apply(channels);
    // The window is rebuilt at length 10, so only samples 0 to 4 of the new block are faded.
    MakeHann(10, hann);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(channels[0][i], i < 5 ? hann[i] : 1.0);
}

TEST(SecureRestarter, LeavesChannelsOfAnotherLengthAndTinyBlocksAlone)
{
    SecureRestarter restarter;
    ChannelList channels(2);
    channels[0] = MakeBuf(std::vector<double>(8, 1.0));
    channels[1] = MakeBuf(std::vector<double>(4, 1.0));
    restarter.Apply(channels);
    // Channel 0 is faded from an exact zero, while channel 1, four samples long, keeps all its
    // values.
    EXPECT_EQ(channels[0][0], 0.0);
    EXPECT_EQ(ToVec(channels[1]), std::vector<double>(4, 1.0));

    // A one-sample block has no first half to fade, and it still disarms.
    restarter.Arm();
    ChannelList single(1);
    single[0] = MakeBuf({0.5});
    // Half of one sample leaves nothing to fade, yet this call still uses up the arming.
    restarter.Apply(single);
    EXPECT_EQ(single[0][0], 0.5);
    channels[0] = MakeBuf(std::vector<double>(8, 1.0));
    restarter.Apply(channels);
    // Because the one-sample block disarmed it, an 8-sample block now passes with its first sample
    // unchanged.
    EXPECT_EQ(channels[0][0], 1.0);
}

TEST(SecureRestarter, AnEmptyListKeepsItArmed)
{
    SecureRestarter restarter;
    ChannelList none;
    // An empty list has no block length, so the restarter stays armed and the 16-sample block
    // below is faded.
    restarter.Apply(none);
    ChannelList channels(1);
    channels[0] = MakeBuf(std::vector<double>(16, 1.0));
    restarter.Apply(channels);
    EXPECT_EQ(channels[0][0], 0.0);
}

} // namespace
