// SPDX-License-Identifier: MIT
#include "IIRFilterLow12dB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double kPi = 3.14159265358979323846;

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

TEST(IIRFilterLow12dB, CoefficientsFor500HzAt44100)
{
    IIRFilterLow12dB f;
    f.Init(500.0, 44100.0);
    EXPECT_NEAR(f.GetCoefA(), 0.863223, 1e-6);
    EXPECT_NEAR(f.GetCoefB(), 0.00974, 1e-5);
}

TEST(IIRFilterLow12dB, UnityAtZeroHertzAboutMinusOneDbAtCutoff)
{
    IIRFilterLow12dB f;
    f.Init(500.0, 44100.0);
    double y = 0.0;
    for (int i = 0; i < 20000; ++i)
        y = f.Process(1.0);
    EXPECT_NEAR(y, 1.0, 1e-12);

    EXPECT_NEAR(MeasuredGainDb(500.0, 44100.0, 500.0), -1.0, 0.05);
    // Two poles: far above the cutoff the response falls by about 12 dB per octave.
    const double at4k = MeasuredGainDb(500.0, 44100.0, 4000.0);
    const double at8k = MeasuredGainDb(500.0, 44100.0, 8000.0);
    EXPECT_LT(at4k, -25.0);
    EXPECT_NEAR(at4k - at8k, 12.0, 2.5);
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

// Two filters side by side give each the numbers it gives alone, whichever of the two buffers is
// longer, in place or not, and both carry their state on to the next buffer.
TEST(IIRFilterLow12dB, SideBySideGivesWhatEachGivesAlone)
{
    struct Case
    {
        int n1, n2;
        bool inPlace;
    };
    for (const Case c : {Case{512, 2048, true}, Case{2048, 512, false}, Case{300, 300, false},
                         Case{0, 64, true}, Case{64, 0, false}})
    {
        SCOPED_TRACE(::testing::Message() << c.n1 << " and " << c.n2);
        auto signal = [](int n, double f) {
            FwTypedBuf<double> b;
            b.Resize(n);
            for (int i = 0; i < n; ++i)
                b[i] = std::sin(f * i) + 0.3 * std::sin(7.1 * f * i);
            return b;
        };
        IIRFilterLow12dB alone1, alone2, paired1, paired2;
        for (IIRFilterLow12dB* f : {&alone1, &paired1})
            f->Init(2000.0, 44100.0);
        for (IIRFilterLow12dB* f : {&alone2, &paired2})
            f->Init(500.0, 48000.0);
        for (int round = 0; round < 2; ++round)
        {
            const FwTypedBuf<double> in1 = signal(c.n1, 0.01 + round), in2 = signal(c.n2, 0.03);
            FwTypedBuf<double> want1, want2;
            alone1.ProcessBuffer(in1, want1);
            alone2.ProcessBuffer(in2, want2);

            FwTypedBuf<double> buf1 = in1, out2;
            if (c.inPlace)
                IIRFilterLow12dB::ProcessSideBySide(paired1, buf1, buf1, paired2, in2, out2);
            else
                IIRFilterLow12dB::ProcessSideBySide(paired1, in1, buf1, paired2, in2, out2);
            ASSERT_EQ(buf1.GetSize(), c.n1);
            ASSERT_EQ(out2.GetSize(), c.n2);
            for (int i = 0; i < c.n1; ++i)
                ASSERT_EQ(buf1[i], want1[i]) << "first, round " << round << ", sample " << i;
            for (int i = 0; i < c.n2; ++i)
                ASSERT_EQ(out2[i], want2[i]) << "second, round " << round << ", sample " << i;
        }
    }
}
