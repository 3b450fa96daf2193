// SPDX-License-Identifier: MIT
#include "ParamSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(ParamSmoother, TargetBeforeTheFirstStepIsTakenAtOnce)
{
    ParamSmoother smoother(10, 0.0, 0.999);
    EXPECT_EQ(smoother.Get(), 0.0);
    smoother.SetTarget(1.0);
    EXPECT_EQ(smoother.Get(), 1.0);
    smoother.Step();
    EXPECT_EQ(smoother.Get(), 1.0);
}

TEST(ParamSmoother, GlidesWithTheOnePoleCoefficient)
{
    ParamSmoother smoother(10, 0.0, 0.999);
    smoother.SetTarget(1.0);
    smoother.Step();
    smoother.SetTarget(0.25); // no longer jumps
    EXPECT_EQ(smoother.Get(), 1.0);
    for (int i = 0; i < 1000; ++i)
        smoother.Step();
    EXPECT_NEAR(smoother.Get(), 0.25 + 0.75 * std::pow(0.999, 1000), 1e-12);
    EXPECT_NEAR(smoother.Get(), 0.526, 1e-3);
}

// Settled means a step changes nothing: the block path then applies one factor to a block.
TEST(ParamSmoother, SettledOnlyWhileAStepLeavesTheValueWhereItIs)
{
    ParamSmoother smoother(10, 0.0, 0.999);
    smoother.SetTarget(0.5);
    EXPECT_TRUE(smoother.IsSettled());
    smoother.Step();
    smoother.SetTarget(2.0);
    for (int i = 0; i < 30000 && !smoother.IsSettled(); ++i)
        smoother.Step();
    ASSERT_TRUE(smoother.IsSettled());
    EXPECT_EQ(smoother.Get(), 2.0);
    for (int i = 0; i < 100; ++i)
    {
        smoother.Step();
        ASSERT_EQ(smoother.Get(), 2.0);
        ASSERT_TRUE(smoother.IsSettled());
    }
    // Away from the target, or at a target that is not a number, it is not settled.
    smoother.SetTarget(1.0);
    EXPECT_FALSE(smoother.IsSettled());
    ParamSmoother undefined(10, 0.0, 0.999);
    undefined.SetTarget(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(undefined.IsSettled());
}

TEST(ParamSmoother, SnapsOnceAStepMovesLessThanThePrecision)
{
    // The step size is 0.001 x distance, so it drops below 10^-p once the distance is below
    // 10^-(p-3); the value then lands exactly on the target.
    for (int precision : {4, 6, 10})
    {
        ParamSmoother smoother(precision, 0.0, 0.999);
        smoother.Step();
        smoother.SetTarget(1.0);
        const double threshold = std::pow(10.0, -precision);
        int steps = 0;
        double previous = smoother.Get();
        while (smoother.Get() != 1.0 && steps < 100000)
        {
            smoother.Step();
            const double moved = std::fabs(smoother.Get() - previous);
            if (smoother.Get() != 1.0)
            {
                ASSERT_GE(moved, threshold) << "a small step that did not snap";
            }
            previous = smoother.Get();
            ++steps;
        }
        EXPECT_EQ(smoother.Get(), 1.0);
        // Glide until the distance is about 10^-(p-3): ln(10^(p-3)) / -ln(0.999) steps.
        const double expected = (precision - 3) * std::log(10.0) / -std::log(0.999);
        EXPECT_NEAR(steps, expected, 3.0) << "precision " << precision;
    }
}

} // namespace
