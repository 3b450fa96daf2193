// SPDX-License-Identifier: MIT
// Construction that fails half-way must free what it built. Every allocation made with new
// is made to fail in turn; each failure must reach the caller as std::bad_alloc, and the
// sanitizer build's leak checker proves nothing of the partial plugin is left behind.
#include "Subra.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
// Allocation number at which operator new fails; negative: never.
long gFailAt = -1;
long gCount = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (gFailAt >= 0 && gCount++ == gFailAt)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The no-throw form (the editor's bitmaps use it) must come from malloc too, so that the
// replacement delete below releases what it made; it never fails on purpose.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}

// The replacement operator new above allocates with malloc, so free is the matching release;
// the compiler cannot see that pairing and would warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

TEST(SubraConstruction, FailingAllocationFreesThePartialPlugin)
{
    int failures = 0;
    bool built = false;
    for (long failAt = 0; failAt < 100000 && !built; ++failAt)
    {
        gCount = 0;
        gFailAt = failAt;
        try
        {
            Subra plugin(TestInstanceInfo{});
            gFailAt = -1;
            built = true;
            EXPECT_EQ(plugin.NParams(), 8);
        }
        catch (const std::bad_alloc&)
        {
            ++failures;
        }
        gFailAt = -1;
    }
    EXPECT_TRUE(built);
    EXPECT_GT(failures, 10); // the engines, the smoother and the parameters all allocate
}
