// SPDX-License-Identifier: MIT
// Golden figures: a three-note stereo bass line with its own harmonics and some higher-register
// content, rendered at 44.1 and 96 kHz. The output's spectrum, measured with the project's
// FFT, must show the added energy where the effect puts it and nothing elsewhere.
#include "SubraHarness.h"

#include "Fft.h"
#include "NumericConstants.h"
#include "SubraBufferSize.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Signal = SubraHarness::Signal;

const double kNotes[] = {55.0, 70.0, 90.0}; // one second each
constexpr double kHighLeft = 4000.0, kHighRight = 5000.0;

/// The bass line: each note with its second and third harmonics, plus a steady high tone.
Signal BassLine(double rate, double high, double phase)
{
    const size_t perNote = static_cast<size_t>(rate);
    Signal s(3 * perNote, 0.0);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double f0 = kNotes[i / perNote];
        const double t = static_cast<double>(i) / rate;
        s[i] = 0.3 * std::sin(2 * kPi * f0 * t + phase) + 0.15 * std::sin(2 * kPi * 2 * f0 * t) +
               0.08 * std::sin(2 * kPi * 3 * f0 * t) + 0.05 * std::sin(2 * kPi * high * t);
    }
    return s;
}

/// Spectrum of m samples of x from `start` under a four-term Blackman-Harris window, whose
/// side lobes (-92 dB) keep strong neighbours from leaking into the bins being measured.
class Spectrum
{
public:
    Spectrum(const Signal& x, size_t start, int m, double rate) : rate(rate), m(m), power(m / 2)
    {
        std::vector<double> data(2 * static_cast<size_t>(m));
        for (int i = 0; i < m; ++i)
        {
            const double a = 2 * kPi * i / m;
            const double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) -
                             0.01168 * std::cos(3 * a);
            windowPower += w * w;
            data[2 * i] = w * x[start + static_cast<size_t>(i)];
            data[2 * i + 1] = 0.0;
        }
        Fft(data.data(), m, false);
        for (int k = 0; k < m / 2; ++k)
        {
            const int p = FftPermIndex(m, k);
            power[k] = data[2 * p] * data[2 * p] + data[2 * p + 1] * data[2 * p + 1];
        }
    }

    /// Level in dB (amplitude of an equivalent sine) of the energy within four bins of f:
    /// the window's whole main lobe, so the figure does not depend on where f falls between
    /// two bins.
    double LevelDb(double f) const
    {
        const int centre = static_cast<int>(std::lround(f * m / rate));
        double energy = 0.0;
        for (int k = std::max(0, centre - 4); k <= std::min(m / 2 - 1, centre + 4); ++k)
            energy += power[k];
        const double amplitude = 2.0 * std::sqrt(energy / (m * windowPower));
        return 20.0 * std::log10(std::max(amplitude, 1e-9));
    }

private:
    double rate;
    int m;
    double windowPower = 0.0;
    std::vector<double> power;
};

/// The phantom harmonic spacing for a fundamental f0 with PhantomFreq 20 Hz.
double PhantomSpacing(double f0)
{
    if (f0 <= 20.0)
        return 2.0 * f0;
    double sub = f0 / 2.0;
    while (sub > 20.0)
        sub /= 2.0;
    return 2.0 * sub;
}

struct Render
{
    std::vector<Signal> in, out;
    int latency;
};

Render RenderLine(double rate, std::map<int, double> params)
{
    SubraHarness::Setup setup;
    setup.sampleRate = rate;
    setup.params = std::move(params);
    SubraHarness host(setup);
    Render r;
    r.in = {BassLine(rate, kHighLeft, 0.0), BassLine(rate, kHighRight, 0.5)};
    r.out = host.Render(r.in, 512);
    r.latency = host.plugin->GetLatency();
    return r;
}

class SubraGolden : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P(SubraGolden, AddsHarmonicsSubOctaveAndLowBandWhereExpected)
{
    const double rate = GetParam();
    const Render dry = RenderLine(rate, {{Subra::kPhantomMix, 0.0}, {Subra::kSubMix, 0.0}});
    const Render defaults = RenderLine(rate, {});
    const Render full = RenderLine(
        rate, {{Subra::kPhantomMix, 100.0}, {Subra::kSubMix, 100.0}, {Subra::kSubOrder, 1.5}});

    const int n = SubraBufferSize(rate);
    ASSERT_EQ(dry.latency, n);
    const size_t length = dry.in[0].size();

    // Where the effect adds nothing, the output is the input delayed by the latency, within
    // the windows' overlap-add ripple. The first frame still carries the engines' own initial
    // mix ramp, so the comparison starts with the second.
    for (int c = 0; c < 2; ++c)
        for (size_t i = 2 * static_cast<size_t>(n); i < length; ++i)
            ASSERT_NEAR(dry.out[c][i], dry.in[c][i - n], 1e-4) << "channel " << c << " " << i;

    for (const Render* r : {&defaults, &full})
        for (const Signal& s : r->out)
            for (double v : s)
                ASSERT_TRUE(std::isfinite(v));

    const int m = 16384 * (n / 2048);
    for (int note = 0; note < 3; ++note)
    {
        const double f0 = kNotes[note];
        SCOPED_TRACE(f0);
        const size_t start = static_cast<size_t>((note + 0.4) * rate) + static_cast<size_t>(n);
        for (int c = 0; c < 2; ++c)
        {
            const Spectrum d(dry.out[c], start, m, rate), def(defaults.out[c], start, m, rate),
                f(full.out[c], start, m, rate);
            const double high = c == 0 ? kHighLeft : kHighRight;
            const double spacing = PhantomSpacing(f0);

            // Phantom harmonics at f0 + k d, away from the input's own harmonics, appear at
            // both mixes, louder at 100 %, and fall by about 24 dB per octave.
            const double h1 = f0 + spacing, h3 = f0 + 3 * spacing;
            EXPECT_GT(def.LevelDb(h1), d.LevelDb(h1) + 20.0);
            EXPECT_GT(f.LevelDb(h1), def.LevelDb(h1) + 3.0);
            const double slope = f.LevelDb(h3) - f.LevelDb(h1);
            EXPECT_NEAR(slope, -24.0 * std::log2(h3 / h1), 3.0);

            // The low band below 500 Hz is reinforced in proportion to the phantom mix.
            EXPECT_GT(def.LevelDb(f0), d.LevelDb(f0) + 4.0);
            EXPECT_GT(f.LevelDb(f0), def.LevelDb(f0) + 2.0);

            // The sub-octave sine one octave down only with SubMix.
            EXPECT_LT(def.LevelDb(f0 / 2), -60.0);
            EXPECT_GT(f.LevelDb(f0 / 2), d.LevelDb(f0 / 2) + 30.0);

            // The high register passes essentially unchanged.
            EXPECT_NEAR(def.LevelDb(high), d.LevelDb(high), 0.5);
            EXPECT_NEAR(f.LevelDb(high), d.LevelDb(high), 0.5);
            EXPECT_NEAR(d.LevelDb(high), 20.0 * std::log10(0.05), 0.1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, SubraGolden, ::testing::Values(44100.0, 96000.0));
