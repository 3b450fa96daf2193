// SPDX-License-Identifier: MIT
// The editor thread changes parameters while a host thread reads and writes the state: the
// plugin mutex must keep every state snapshot whole. Run under ThreadSanitizer in CI.
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr int kParams = 8;

class EightKnobs : public BarePlugin
{
public:
    EightKnobs()
        : BarePlugin(TestInstanceInfo(), kParams, "1-1-0 2-2-0", 1, "Knobs", "", "Maker", 0x10000,
                     1, 2, 0, false, false, false)
    {
        for (int i = 0; i < kParams; ++i)
            GetParam(i)->DefineDouble("Knob", 0.0, 0.0, 1.0, 0.001);
    }
    void HandleParamChange(int index) override
    {
        BarePlugin::HandleParamChange(index);
        ++changes; // plain counter: only ever touched with the mutex held
    }
    long changes = 0;
};
} // namespace

TEST(PluginMutex, StateSnapshotsNeverTearUnderEditorChanges)
{
    EightKnobs plugin;
    // Both threads keep going until each has done enough work to interleave many times.
    constexpr int kMinRounds = 2000;
    constexpr int kMinSnapshots = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> snapshots{0};
    int torn = 0;
    long rounds = 0;

    // The editor thread moves all knobs to the same position as one gesture, holding the
    // mutex across the eight changes the way a host call does.
    std::thread editor([&] {
        for (; rounds < kMinRounds || snapshots < kMinSnapshots; ++rounds)
        {
            const double position = (rounds % 1000) / 1000.0;
            FwMutexLock lock(plugin.GetMutex());
            for (int i = 0; i < kParams; ++i)
                plugin.SetParameterFromGUI(i, position);
        }
        done = true;
    });

    // The host thread saves the state and loads it straight back.
    std::thread host([&] {
        while (!done)
        {
            IByteChunk chunk;
            ASSERT_TRUE(plugin.SerializeParams(&chunk));
            ASSERT_EQ(chunk.Size(), kParams * 8);
            double values[kParams];
            std::memcpy(values, chunk.GetBytes(), sizeof(values));
            for (int i = 1; i < kParams; ++i)
                if (values[i] != values[0])
                    ++torn;
            ++snapshots;
            ASSERT_EQ(plugin.UnserializeParams(&chunk, 0), kParams * 8);
        }
    });

    editor.join();
    host.join();
    EXPECT_EQ(torn, 0) << "in " << snapshots << " snapshots";
    FwMutexLock lock(plugin.GetMutex());
    EXPECT_EQ(plugin.changes, rounds * kParams + snapshots * static_cast<long>(kParams));
}
