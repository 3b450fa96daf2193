// SPDX-License-Identifier: MIT
#include "IIRFilterLow12dB.h"
#include "NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{

// Steady-state gain of the filter for a sine, measured by running it: the peak of the output
// over the last periods after the transient has died away.
double MeasuredGainDb(double cutoffHz, double sampleRate, double freqHz)
{
    IIRFilterLow12dB f;
    f.Init(cutoffHz, sampleRate);
    const int total = static_cast<int>(sampleRate); // one second
    const int tail = static_cast<int>(4 * sampleRate / freqHz);
    double peak = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const double y = f.Process(std::sin(2.0 * kPi * freqHz * i / sampleRate));
        if (i >= total - tail)
            peak = std::max(peak, std::fabs(y));
    }
    return 20.0 * std::log10(peak);
}
} // namespace

// The response as a listener meets it, at the cutoffs the bass engine uses and others, at
// several rates: unity for a constant, about -1 dB at the cutoff, two poles' 12 dB per octave
// above it (well below half the rate, where the slope still holds).
TEST(IIRFilterLow12dB, ResponseAtZeroHertzTheCutoffAndFarAbove)
{
    struct Case
    {
        double cutoff;
        double rate;
    };
    for (const Case c :
         {Case{500, 44100}, Case{120, 44100}, Case{500, 96000}, Case{1000, 48000}, Case{60, 48000}})
    {
        SCOPED_TRACE(::testing::Message() << c.cutoff << " Hz at " << c.rate);
        IIRFilterLow12dB f;
        f.Init(c.cutoff, c.rate);
        double y = 0.0;
        for (int i = 0; i < 4 * static_cast<int>(c.rate); ++i)
            y = f.Process(1.0);
        EXPECT_NEAR(y, 1.0, 1e-9);

        EXPECT_NEAR(MeasuredGainDb(c.cutoff, c.rate, c.cutoff), -1.0, 0.1);
        const double at4 = MeasuredGainDb(c.cutoff, c.rate, 4.0 * c.cutoff);
        const double at8 = MeasuredGainDb(c.cutoff, c.rate, 8.0 * c.cutoff);
        EXPECT_LT(at4, -15.0);
        EXPECT_NEAR(at4 - at8, 12.0, 2.5);
    }
}

// The state update must realise the two-pole recursion y = B x + 2 r cos(w) y1 - r^2 y2.
TEST(IIRFilterLow12dB, MatchesTheTwoPoleRecursion)
{
    struct Case
    {
        double cutoff;
        double rate;
    };
    for (const Case c : {Case{500, 44100}, Case{2000, 44100}, Case{500, 96000}, Case{2000, 48000}})
    {
        IIRFilterLow12dB f;
        f.Init(c.cutoff, c.rate);
        const double w = c.cutoff * 2.0 * kPi / c.rate;
        const double r = std::sqrt(f.GetCoefA());
        double y1 = 0.0, y2 = 0.0;
        for (int i = 0; i < 500; ++i)
        {
            const double x = std::sin(0.37 * i) + (i % 7 == 0 ? 1.0 : 0.0);
            const double ref = f.GetCoefB() * x + 2.0 * r * std::cos(w) * y1 - r * r * y2;
            y2 = y1;
            y1 = ref;
            ASSERT_NEAR(f.Process(x), ref, 1e-12)
                << c.cutoff << " Hz at " << c.rate << ", sample " << i;
        }
    }
}

TEST(IIRFilterLow12dB, BufferCarriesStateAcrossCallsAndWorksInPlace)
{
    FwTypedBuf<double> in;
    in.Resize(300);
    for (int i = 0; i < 300; ++i)
        in[i] = std::cos(0.05 * i);

    IIRFilterLow12dB single;
    single.Init(500.0, 44100.0);
    IIRFilterLow12dB buffered;
    buffered.Init(500.0, 44100.0);

    FwTypedBuf<double> out;
    buffered.ProcessBuffer(in, out);
    ASSERT_EQ(out.GetSize(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(out[i], single.Process(in[i]));

    // A second call continues from where the first ended, here in place.
    FwTypedBuf<double> again = in;
    buffered.ProcessBuffer(again, again);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(again[i], single.Process(in[i]));

    // Init clears the state.
    buffered.Init(500.0, 44100.0);
    FwTypedBuf<double> fresh;
    buffered.ProcessBuffer(in, fresh);
    EXPECT_EQ(fresh[299], out[299]);

    FwTypedBuf<double> empty;
    buffered.ProcessBuffer(empty, out);
    EXPECT_EQ(out.GetSize(), 0);
}

// Filters side by side give each the numbers it gives alone, whichever buffers are longer, in
// place or not, and all carry their state on to the next buffer.
TEST(IIRFilterLow12dB, SideBySideGivesWhatEachGivesAlone)
{
    struct Case
    {
        std::vector<int> lengths;
        bool inPlace;
    };
    const Case cases[] = {
        {{512, 2048}, true}, {{2048, 512}, false},           {{300, 300}, false},
        {{0, 64}, true},     {{512, 2048, 512, 2048}, true}, {{2048, 7, 512}, false},
        {{100}, true}};
    for (const Case& c : cases)
    {
        const int count = static_cast<int>(c.lengths.size());
        SCOPED_TRACE(::testing::Message() << count << " lanes, first " << c.lengths[0]);
        auto signal = [](int n, double f) {
            FwTypedBuf<double> b;
            b.Resize(n);
            for (int i = 0; i < n; ++i)
                b[i] = std::sin(f * i) + 0.3 * std::sin(7.1 * f * i);
            return b;
        };
        std::vector<IIRFilterLow12dB> alone(4), paired(4);
        for (int k = 0; k < 4; ++k)
        {
            alone[k].Init(300.0 + 500.0 * k, 44100.0);
            paired[k].Init(300.0 + 500.0 * k, 44100.0);
        }
        for (int round = 0; round < 2; ++round)
        {
            std::vector<FwTypedBuf<double>> in(4), want(4), got(4);
            IIRFilterLow12dB::Lane lanes[IIRFilterLow12dB::kMaxLanes];
            for (int k = 0; k < count; ++k)
            {
                in[k] = signal(c.lengths[k], 0.01 * (k + 1) + round);
                alone[k].ProcessBuffer(in[k], want[k]);
                got[k] = in[k];
                lanes[k] = {&paired[k], c.inPlace ? &got[k] : &in[k], &got[k]};
            }
            IIRFilterLow12dB::ProcessSideBySide(lanes, count);
            for (int k = 0; k < count; ++k)
            {
                ASSERT_EQ(got[k].GetSize(), c.lengths[k]);
                for (int i = 0; i < c.lengths[k]; ++i)
                    ASSERT_EQ(got[k][i], want[k][i])
                        << "lane " << k << ", round " << round << ", sample " << i;
            }
        }
    }
}
