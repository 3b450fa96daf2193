// SPDX-License-Identifier: MIT
// Hosts construct and render different instances on different threads at the same time. The
// process-wide pieces (transform tables, sine table, partial identifiers) must stand that:
// the ThreadSanitizer build runs this program, and every instance must render exactly what a
// lone instance renders.
#include "SubraHarness.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
std::vector<SubraHarness::Signal> Input()
{
    const size_t n = 4 * 2048 + 300;
    return {MakeTones({{65.0, 0.4}, {130.0, 0.2}, {1000.0, 0.05}}, 44100.0, n),
            MakeTones({{82.0, 0.4}, {246.0, 0.1}}, 44100.0, n)};
}

std::vector<SubraHarness::Signal> RenderOnce()
{
    SubraHarness::Setup setup;
    setup.params = {{Subra::kSubMix, 50.0}};
    SubraHarness host(setup);
    return host.Render(Input(), 256);
}
} // namespace

TEST(SubraThreads, InstancesOnSeveralThreadsRenderLikeALoneInstance)
{
    const int kThreads = 4;
    std::vector<std::vector<SubraHarness::Signal>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&results, t] { results[static_cast<size_t>(t)] = RenderOnce(); });
    for (std::thread& th : threads)
        th.join();

    const std::vector<SubraHarness::Signal> alone = RenderOnce();
    for (int t = 0; t < kThreads; ++t)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(results[static_cast<size_t>(t)][static_cast<size_t>(c)],
                      alone[static_cast<size_t>(c)])
                << "thread " << t << " channel " << c;
}
