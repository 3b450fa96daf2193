// SPDX-License-Identifier: MIT
#include "ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
// Halving the smallest normal number gives a subnormal, unless the mode flushes it to zero.
// The operands are volatile so the product is computed at run time, under the mode in force.
double HalfOfSmallestNormal()
{
    volatile double smallest = DBL_MIN;
    volatile double half = 0.5;
    return smallest * half;
}

bool Flushes()
{
    return HalfOfSmallestNormal() == 0.0;
}
} // namespace

TEST(ScopedFlushDenormals, FlushesInsideTheScopeAndRestoresTheCallersModeAfter)
{
#if !defined(SUBRA_FTZ_SSE) && !defined(SUBRA_FTZ_ARM64)
    GTEST_SKIP() << "no flush-to-zero control on this processor";
#endif
    ASSERT_FALSE(Flushes()) << "the test runs with subnormals enabled";
    {
        ScopedFlushDenormals outer;
        EXPECT_TRUE(Flushes());
        {
            ScopedFlushDenormals inner;
            EXPECT_TRUE(Flushes());
        }
        EXPECT_TRUE(Flushes()) << "the inner scope restored the outer scope's mode";
    }
    EXPECT_FALSE(Flushes()) << "the caller's mode came back";
}
