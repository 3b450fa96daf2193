// SPDX-License-Identifier: MIT
#include "BandMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(double hz, double amplitude, int rate, int frames, int channels)
{
    std::vector<float> v(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            v[static_cast<size_t>(i) * channels + ch] =
                static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * i / rate));
    return v;
}

struct BandCase
{
    double hz;
    int rate;
    double lowShare; // expected share of the sine's energy in each band
    double midShare;
    double tolerance;
};

class BandMeterBands : public testing::TestWithParam<BandCase>
{
};

TEST_P(BandMeterBands, SortsASineIntoItsBand)
{
    const BandCase& c = GetParam();
    const int frames = c.rate * 2;
    BandMeter m(2, c.rate);
    const std::vector<float> x = Sine(c.hz, 0.5, c.rate, frames, 2);
    m.Add(x.data(), frames);
    const double total = 2 * frames * 0.25 / 2; // two channels of a 0.5-amplitude sine
    EXPECT_NEAR(m.GetLowEnergy() / total, c.lowShare, c.tolerance);
    EXPECT_NEAR(m.GetMidEnergy() / total, c.midShare, c.tolerance);
    EXPECT_NEAR(m.GetPeak(), 0.5, 1e-3);
    EXPECT_EQ(m.GetFrames(), frames);
}

// At a cut-off a fourth-order Butterworth section passes half the power.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandMeterBands,
    testing::Values(BandCase{50, 44100, 1.0, 0.0, 0.03}, BandCase{50, 96000, 1.0, 0.0, 0.03},
                    BandCase{150, 48000, 0.5, 0.5, 0.05}, BandCase{300, 44100, 0.0, 1.0, 0.05},
                    BandCase{300, 8000, 0.0, 1.0, 0.05}, BandCase{2000, 44100, 0.0, 0.0, 0.01}));

TEST(BandMeter, ChannelsAreFilteredSeparately)
{
    // Left carries a bass sine, right a 1 kHz sine: crosstalk between the channels'
    // filter states would put energy of one into the other's band.
    const int rate = 44100, frames = rate;
    const std::vector<float> low = Sine(60, 0.5, rate, frames, 1);
    const std::vector<float> high = Sine(1000, 0.5, rate, frames, 1);
    std::vector<float> both(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        both[2 * static_cast<size_t>(i)] = low[static_cast<size_t>(i)];
        both[2 * static_cast<size_t>(i) + 1] = high[static_cast<size_t>(i)];
    }
    BandMeter stereo(2, rate), mono(1, rate);
    stereo.Add(both.data(), frames);
    mono.Add(low.data(), frames);
    EXPECT_NEAR(stereo.GetLowEnergy(), mono.GetLowEnergy(), 1e-3 * mono.GetLowEnergy());
}

TEST(BandMeter, EveryChannelCountMeasuresAlike)
{
    // Mono and stereo run in loops of their own; a silent third channel adds nothing, so the
    // general loop over three channels must give the stereo loop's figures to the last bit,
    // and a stereo signal measured in blocks of any size those of one pass.
    const int rate = 44100, frames = rate;
    const std::vector<float> low = Sine(60, 0.5, rate, frames, 1);
    const std::vector<float> mid = Sine(300, 0.25, rate, frames, 1);
    std::vector<float> two, three;
    for (int i = 0; i < frames; ++i)
    {
        const float l = low[static_cast<size_t>(i)], m = mid[static_cast<size_t>(i)];
        two.insert(two.end(), {l, m});
        three.insert(three.end(), {l, m, 0.0f});
    }
    BandMeter stereo(2, rate), general(3, rate), blocks(2, rate);
    stereo.Add(two.data(), frames);
    general.Add(three.data(), frames);
    for (int done = 0, n = 1; done < frames; done += n, n = std::min(2 * n + 1, frames - done))
        blocks.Add(two.data() + 2 * static_cast<size_t>(done), n);
    for (const BandMeter* m : {&general, &blocks})
    {
        EXPECT_EQ(m->GetPeak(), stereo.GetPeak());
        EXPECT_EQ(m->GetLowEnergy(), stereo.GetLowEnergy());
        EXPECT_EQ(m->GetMidEnergy(), stereo.GetMidEnergy());
        EXPECT_EQ(m->GetFrames(), frames);
    }
    EXPECT_GT(stereo.GetMidEnergy(), 0.1 * stereo.GetLowEnergy());
}

TEST(BandMeter, DoublingTheLevelAddsSixDecibels)
{
    const int rate = 44100, frames = rate;
    BandMeter quiet(1, rate), loud(1, rate);
    const std::vector<float> a = Sine(80, 0.25, rate, frames, 1);
    const std::vector<float> b = Sine(80, 0.5, rate, frames, 1);
    quiet.Add(a.data(), frames);
    loud.Add(b.data(), frames);
    EXPECT_NEAR(EnergyChangeDb(quiet.GetLowEnergy(), loud.GetLowEnergy()), 6.02, 0.01);
    EXPECT_NEAR(PeakDbfs(loud.GetPeak()), -6.02, 0.01);
}

TEST(BandMeter, SilenceHasNoPeakAndNoChange)
{
    EXPECT_TRUE(std::isinf(PeakDbfs(0.0)));
    EXPECT_LT(PeakDbfs(0.0), 0.0);
    EXPECT_EQ(EnergyChangeDb(0.0, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(EnergyChangeDb(0.0, 1.0)));
    EXPECT_NEAR(EnergyChangeDb(1.0, 0.0), -300.0, 1.0); // to silence: a large fall, not an error
}

} // namespace
