// SPDX-License-Identifier: MIT
// The spectrum the manual's picture is drawn from: sines read at their frequency and level,
// leakage stays far below them, and the test note peaks where it should.

#include "Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace figures;

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

std::vector<float> Sine(double hz, double amplitude, double seconds)
{
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / kRate));
    return s;
}

size_t Loudest(const Spectrum& s)
{
    return static_cast<size_t>(std::max_element(s.db.begin(), s.db.end()) - s.db.begin());
}

TEST(SpectrumTest, ASineReadsAtItsFrequencyAndLevel)
{
    struct Case
    {
        double hz, amplitude, seconds;
    };
    // Frequencies on and between bins, one signal shorter than a frame.
    const Case cases[] = {{55.0, 0.5, 2.0},
                          {100.0, 1.0, 1.0},
                          {27.5, 0.1, 3.0},
                          {430.66, 0.25, 1.0},
                          {220.0, 0.5, 0.2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hz);
        Spectrum s = AverageSpectrum(Sine(c.hz, c.amplitude, c.seconds), kRate, 800);
        ASSERT_FALSE(s.db.empty());
        EXPECT_NEAR(s.binHz, kRate / 16384.0, 1e-9);
        size_t peak = Loudest(s);
        EXPECT_NEAR(peak * s.binHz, c.hz, s.binHz);
        if (c.seconds * kRate >= 16384)
        {
            // A Hann window loses at most 1.5 dB between two bins.
            EXPECT_NEAR(s.db[peak], 20 * std::log10(c.amplitude), 1.5);
            // An octave away nothing of the sine remains.
            size_t octave = static_cast<size_t>(c.hz * 2 / s.binHz);
            if (octave < s.db.size())
            {
                EXPECT_LT(s.db[octave], s.db[peak] - 60);
            }
        }
    }
}

TEST(SpectrumTest, SilenceAndEmptyInputReadAtTheFloor)
{
    for (const std::vector<float>& signal : {std::vector<float>(), std::vector<float>(40000, 0.f)})
    {
        Spectrum s = AverageSpectrum(signal, kRate, 500);
        ASSERT_FALSE(s.db.empty());
        for (double v : s.db)
            EXPECT_EQ(v, -200.0);
    }
}

TEST(SpectrumTest, BassNotePeaksAtHalfScaleWithItsFundamentalLoudest)
{
    std::vector<float> note = BassNote(kRate, 3.0, 55.0);
    ASSERT_EQ(note.size(), static_cast<size_t>(3 * kRate));
    float peak = 0;
    for (float v : note)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 1e-6);
    Spectrum s = AverageSpectrum(note, kRate, 800);
    EXPECT_NEAR(Loudest(s) * s.binHz, 55.0, s.binHz);
    // Its second harmonic is there, quieter than the fundamental.
    size_t second = static_cast<size_t>(std::lround(110.0 / s.binHz));
    EXPECT_GT(s.db[second], s.db[Loudest(s)] - 20);
    EXPECT_LT(s.db[second], s.db[Loudest(s)]);
}

} // namespace
