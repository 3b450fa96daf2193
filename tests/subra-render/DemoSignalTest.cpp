// SPDX-License-Identifier: MIT
#include "DemoSignal.h"
#include "BandMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{

TEST(DemoSignal, IsTwentySecondsOfStereoAtCdRate)
{
    DemoSignal demo;
    EXPECT_EQ(demo.GetChannels(), 2);
    EXPECT_EQ(demo.GetSampleRate(), 44100);
    EXPECT_EQ(demo.GetFrameCount(), 20 * 44100);

    std::vector<float> block(2 * 4096);
    int64_t total = 0;
    while (int n = demo.Read(block.data(), 4096))
        total += n;
    EXPECT_EQ(total, 20 * 44100);
    EXPECT_EQ(demo.Read(block.data(), 4096), 0);
}

TEST(DemoSignal, IsTheSameOnEveryRun)
{
    EXPECT_EQ(DemoSignal().GetSamples(), DemoSignal().GetSamples());
}

TEST(DemoSignal, IsTheSameWhereverItsWorkIsSplit)
{
    // Split 0 works the whole signal out as one range: the reference. A split anywhere else
    // must bring the pad, the swell and the noise to exactly where they stand at that frame.
    const std::vector<float> whole = DemoSignal(0).GetSamples();
    const size_t length = static_cast<size_t>(DemoSignal::kSeconds) * DemoSignal::kSampleRate;
    const size_t beat = DemoSignal::kBeatFrames;
    for (size_t split : {beat, 23 * beat, length - beat, length})
    {
        const DemoSignal demo(split);
        const std::vector<float>& parts = demo.GetSamples();
        ASSERT_EQ(parts.size(), whole.size()) << "split at frame " << split;
        const auto differ = std::mismatch(parts.begin(), parts.end(), whole.begin());
        EXPECT_TRUE(differ.first == parts.end())
            << "split at frame " << split << ": first difference at frame "
            << (differ.first - parts.begin()) / 2;
    }
    EXPECT_EQ(DemoSignal().GetSamples(), whole);
}

// A render reads the demo while it is still being worked out: what it reads, in blocks of any
// size, is the finished signal; a demo given up early stops its threads.
TEST(DemoSignal, ReadingWhileItIsWorkedOutGivesTheFinishedSignal)
{
    const std::vector<float> finished = DemoSignal().GetSamples();
    for (int block : {777, 1, 44100})
    {
        DemoSignal demo;
        std::vector<float> read, buffer(2 * static_cast<size_t>(block));
        while (int n = demo.Read(buffer.data(), block))
            read.insert(read.end(), buffer.begin(), buffer.begin() + 2 * n);
        EXPECT_TRUE(read == finished) << "blocks of " << block;
    }
    for (int reads : {0, 3})
    {
        DemoSignal abandoned;
        std::vector<float> buffer(2 * 512);
        for (int i = 0; i < reads; ++i)
            EXPECT_EQ(abandoned.Read(buffer.data(), 512), 512);
    }
}

TEST(DemoSignal, RefusesASplitOffABeat)
{
    const size_t length = static_cast<size_t>(DemoSignal::kSeconds) * DemoSignal::kSampleRate;
    for (size_t split : {size_t{1}, DemoSignal::kBeatFrames / 2, length + DemoSignal::kBeatFrames})
        EXPECT_THROW(DemoSignal{split}, std::invalid_argument) << "split at frame " << split;
}

TEST(DemoSignal, CarriesBassAndHigherRegisterWithHeadroom)
{
    DemoSignal demo;
    const std::vector<float>& s = demo.GetSamples();
    BandMeter m(2, 44100);
    m.Add(s.data(), static_cast<int>(demo.GetFrameCount()));

    double total = 0.0, sideEnergy = 0.0;
    for (size_t i = 0; i < s.size(); i += 2)
    {
        total += double(s[i]) * s[i] + double(s[i + 1]) * s[i + 1];
        const double side = s[i] - s[i + 1];
        sideEnergy += side * side;
    }
    EXPECT_LE(m.GetPeak(), 0.5); // -6 dBFS, to the tenth of a decibel
    EXPECT_GT(m.GetPeak(), 0.4943);
    EXPECT_GT(m.GetLowEnergy(), 0.5 * total);  // mostly bass
    EXPECT_GT(m.GetMidEnergy(), 0.02 * total); // harmonics and pad above 150 Hz
    const double above = total - m.GetLowEnergy() - m.GetMidEnergy();
    EXPECT_GT(above, 0.005 * total);     // hi-hat and arpeggio
    EXPECT_GT(sideEnergy, 1e-4 * total); // really stereo
    // No silent stretch of a whole beat anywhere but the fade at the end.
    for (size_t start = 0; start + 2 * 22050 < s.size() - 2 * 22050; start += 2 * 22050)
    {
        float peak = 0.0f;
        for (size_t i = start; i < start + 2 * 22050; ++i)
            peak = std::max(peak, std::fabs(s[i]));
        ASSERT_GT(peak, 0.05f) << "silent beat at frame " << start / 2;
    }
}

TEST(DemoSignal, BassNotesLieBetween40And100Hz)
{
    // A DFT over one beat of each of the first sixteen notes: the strongest bin
    // between 20 and 300 Hz, apart from the kick's fall, is the note's fundamental.
    DemoSignal demo;
    const std::vector<float>& s = demo.GetSamples();
    const int beat = 22050;
    for (int b = 0; b < 16; ++b)
    {
        double bestHz = 0.0, bestPower = 0.0;
        for (double hz = 20.0; hz <= 300.0; hz += 1.0)
        {
            double re = 0.0, im = 0.0;
            // Skip the first 0.25 s of the beat where the kick rings.
            for (int i = beat / 2; i < beat; ++i)
            {
                const double x = s[2 * (static_cast<size_t>(b) * beat + i)];
                const double w = 2.0 * 3.14159265358979323846 * hz * i / 44100.0;
                re += x * std::cos(w);
                im += x * std::sin(w);
            }
            if (re * re + im * im > bestPower)
            {
                bestPower = re * re + im * im;
                bestHz = hz;
            }
        }
        EXPECT_GE(bestHz, 40.0) << "beat " << b;
        EXPECT_LE(bestHz, 100.0) << "beat " << b;
    }
}

} // namespace
