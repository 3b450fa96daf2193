// SPDX-License-Identifier: MIT
#include "MeterThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

// A stereo signal with bass, a mid tone and a slow change of level, so that a batch measured
// twice, lost or out of order changes every figure.
std::vector<float> TestSignal(int frames, double hz)
{
    std::vector<float> v;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / 44100.0;
        const double level = 0.2 + 0.3 * t;
        v.push_back(static_cast<float>(level * std::sin(2.0 * 3.14159265358979 * hz * t)));
        v.push_back(static_cast<float>(0.3 * std::sin(2.0 * 3.14159265358979 * 400.0 * t)));
    }
    return v;
}

TEST(MeterThread, GivesTheFiguresOfMetersFedDirectly)
{
    // Many batches, blocks of changing size, and an output that runs behind the input and
    // ends later, as with a compensated render.
    const int frames = 100000;
    const std::vector<float> in = TestSignal(frames, 60.0), out = TestSignal(frames, 90.0);
    BandMeter directIn(2, 44100), directOut(2, 44100), threadIn(2, 44100), threadOut(2, 44100);
    {
        MeterThread meters(threadIn, threadOut, 2);
        const int lag = 3000;
        for (int done = 0, n = 1; done < frames + lag; done += n, n = n % 4093 + 97)
        {
            const int inFrames = std::max(0, std::min(n, frames - done));
            const int outStart = std::max(0, done - lag);
            const int outFrames = std::max(0, std::min(done + n - lag, frames) - outStart);
            meters.AddInput(in.data() + 2 * static_cast<size_t>(done), inFrames);
            directIn.Add(in.data() + 2 * static_cast<size_t>(done), inFrames);
            meters.AddOutput(out.data() + 2 * static_cast<size_t>(outStart), outFrames);
            directOut.Add(out.data() + 2 * static_cast<size_t>(outStart), outFrames);
        }
        meters.Finish();
    }
    for (auto [direct, threaded] : {std::pair{&directIn, &threadIn}, {&directOut, &threadOut}})
    {
        EXPECT_EQ(threaded->GetFrames(), frames);
        EXPECT_EQ(threaded->GetPeak(), direct->GetPeak());
        EXPECT_EQ(threaded->GetLowEnergy(), direct->GetLowEnergy());
        EXPECT_EQ(threaded->GetMidEnergy(), direct->GetMidEnergy());
    }
    EXPECT_NE(threadIn.GetLowEnergy(), threadOut.GetLowEnergy());
}

TEST(MeterThread, CanBeAbandonedAtAnyMoment)
{
    // A render that fails half way destroys the meters without finishing them: that must not
    // hang, and whatever was measured is whole blocks of what was added, nothing more.
    const std::vector<float> in = TestSignal(20000, 60.0);
    for (int blocks : {0, 1, 7, 40})
    {
        BandMeter a(2, 44100), b(2, 44100);
        {
            MeterThread meters(a, b, 2);
            for (int i = 0; i < blocks; ++i)
                meters.AddInput(in.data() + 2 * static_cast<size_t>(i) * 500, 500);
        }
        EXPECT_LE(a.GetFrames(), blocks * 500) << blocks << " blocks";
        EXPECT_EQ(a.GetFrames() % 500, 0) << blocks << " blocks";
        EXPECT_EQ(b.GetFrames(), 0) << blocks << " blocks";
    }
}

} // namespace
