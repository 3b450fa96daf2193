// SPDX-License-Identifier: MIT
#include "ProcessObj.h"
#include "FifoDecimator.h"

#include "BufTestUtil.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using Values = std::vector<double>;

// Counts ResetState calls, then forwards to the base so its state is still cleared.
class CountingResets : public ProcessObj
{
public:
    using ProcessObj::ProcessObj;
    void ResetState() override
    {
        ++resets;
        ProcessObj::ResetState();
    }
    int resets = 0;
};

TEST(ProcessObj, ConfigureMergesTheGeometryAndResetsEveryTime)
{
    CountingResets obj({2048, 1, 1, 44100.0});
    // Configure merges field by field. A zero, negative, NaN or infinite entry keeps the current
    // value, so the second step changes only its second field (2 → 4), and the last three steps
    // change nothing.
    const struct
    {
        StftGeometry update, expected;
    } steps[] = {
        {{4096, 2, 2, 96000.7}, {4096, 2, 2, 96000.7}}, // the rate is kept as given
        {{0, 4, 0, 0.0}, {4096, 4, 2, 96000.7}},        // resets even when only the overlap changed
        {{-1, -1, -1, -44100.0}, {4096, 4, 2, 96000.7}},
        {{0, 0, 0, std::numeric_limits<double>::quiet_NaN()}, {4096, 4, 2, 96000.7}},
        {{0, 0, 0, std::numeric_limits<double>::infinity()}, {4096, 4, 2, 96000.7}},
    };
    // Every Configure resets, including the three that leave the geometry as it was.
    int resets = 0;
    for (const auto& step : steps)
    {
        obj.Configure(step.update);
        EXPECT_EQ(obj.GetGeometry(), step.expected);
        EXPECT_EQ(obj.resets, ++resets);
    }
}

TEST(ProcessObj, TracksAreEmptyUntilTrackingIsEnabled)
{
    ProcessObj obj({4, 1, 1, 44100.0});
    FwTypedBuf<double> frame = MakeBuf({1, 2, 3, 4});
    obj.OnRawFrame(&frame, nullptr);
    obj.OnResultPreWindow(&frame, nullptr);
    // Prefilling with one value means a size of 0 shows the getters emptied the buffers rather
    // than leaving them alone.
    FwTypedBuf<double> in = MakeBuf({9}), out = MakeBuf({9});
    obj.GetInputTrack(&in);
    obj.GetOutputTrack(&out);
    EXPECT_EQ(in.GetSize(), 0);
    EXPECT_EQ(out.GetSize(), 0);
}

TEST(ProcessObj, EnabledTracksKeepTheNewestValuesOfTheirStage)
{
    ProcessObj obj({4, 1, 1, 44100.0});
    // With these arguments the input track keeps 6 values and the output track stays empty, as
    // checked below.
    obj.SetTracking(6, true, false, 1.0);
    FwTypedBuf<double> raw1 = MakeBuf({1, 2, 3, 4}), raw2 = MakeBuf({5, 6, 7, 8});
    FwTypedBuf<double> result = MakeBuf({-1, -2, -3, -4});
    obj.OnRawFrame(&raw1, nullptr);
    obj.OnResultPreWindow(&result, nullptr);
    // Eight raw values arrive into a 6-value track, so the oldest two (1, 2) are dropped; the
    // result frame never reaches the input track.
    obj.OnRawFrame(&raw2, nullptr);

    FwTypedBuf<double> in, out;
    obj.GetInputTrack(&in);
    obj.GetOutputTrack(&out);
    EXPECT_EQ(ToVec(in), (Values{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(out.GetSize(), 0); // output tracking stays off

    obj.ResetState(); // clears the values, keeps their number
    obj.GetInputTrack(&in);
    EXPECT_EQ(ToVec(in), (Values{0, 0, 0, 0, 0, 0}));
}

TEST(FifoDecimator, CapacityZeroKeepsNothing)
{
    for (double decimation : {1.0, 0.5, 0.1})
    {
        FifoDecimator fifo(true);
        fifo.Configure(0, decimation);
        fifo.AddValues(MakeBuf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // The single prefilled value proves GetValues empties the buffer.
        FwTypedBuf<double> out = MakeBuf({1});
        fifo.GetValues(out);
        EXPECT_EQ(out.GetSize(), 0) << "decimation " << decimation;
    }
}

TEST(FifoDecimator, DecimationKeepsPeaksOrEnvelope)
{
    // In values mode each group keeps its largest magnitude: the pairs (1, −5), (2, 3), (−1, 0.5),
    // (4, −2) give −5, 3, −1, 4. In samples mode the groups alternate maximum and minimum: 1, 2,
    // 0.5, −2. With groups of four, values mode gives −5 and 4, and samples mode gives 3 and −2.
    const Values input = {1, -5, 2, 3, -1, 0.5, 4, -2};
    const struct
    {
        bool samplesMode;
        double decimation;
        Values want;
    } cases[] = {
        {false, 1.0, input},
        {false, 2.0, input},          // never more values than came in
        {false, 0.5, {-5, 3, -1, 4}}, // the largest magnitude of each pair
        {false, 0.25, {-5, 4}},
        {true, 0.5, {1, 2, 0.5, -2}}, // maximum, then minimum, then maximum ...
        {true, 0.25, {3, -2}},
        {false, 0.3, {-5, 4}}, // floor(8 x 0.3) = 2 values
    };
    for (const auto& c : cases)
    {
        FifoDecimator fifo(c.samplesMode);
        // A capacity of 100 holds all 8 values, so only decimation shapes the output.
        fifo.Configure(100, c.decimation);
        fifo.AddValues(MakeBuf(input));
        FwTypedBuf<double> out;
        fifo.GetValues(out);
        EXPECT_EQ(ToVec(out), c.want)
            << (c.samplesMode ? "samples" : "values") << " mode, decimation " << c.decimation;
    }
}

TEST(FifoDecimator, DropsTheOldestBeyondCapacityAndClearsToZero)
{
    FifoDecimator fifo(false);
    fifo.Configure(3, 1.0);
    fifo.AddValues(MakeBuf({1, 2}));
    // Capacity 3 after four values drops the oldest, 1.
    fifo.AddValues(MakeBuf({3, 4}));
    FwTypedBuf<double> out;
    fifo.GetValues(out);
    EXPECT_EQ(ToVec(out), (Values{2, 3, 4}));

    // Clear keeps the capacity and fills it with zeros.
    fifo.Clear();
    fifo.GetValues(out);
    EXPECT_EQ(ToVec(out), (Values{0, 0, 0}));

    fifo.Configure(1, 1.0); // a smaller capacity keeps only the newest
    fifo.AddValues(MakeBuf({8}));
    fifo.GetValues(out);
    EXPECT_EQ(ToVec(out), (Values{8}));

    FwTypedBuf<double> empty;
    // Adding nothing leaves the stored value unchanged.
    fifo.AddValues(empty);
    fifo.GetValues(out);
    EXPECT_EQ(ToVec(out), (Values{8}));
}

} // namespace
