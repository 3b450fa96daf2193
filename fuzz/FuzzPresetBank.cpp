// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the preset bank reader of a plugin with three presets.
#include "FuzzPlugin.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlugin plugin(3);
    plugin.StoreDefaultPreset("-", 1);
    IByteChunk chunk;
    chunk.PutBytes(data, static_cast<int>(size));
    const int pos = plugin.UnserializePresets(&chunk, 0);
    if (pos > chunk.Size())
        std::abort();
    plugin.CheckValues();
    // Every preset the bank marked as stored holds a whole state.
    for (int i = 0; i < plugin.NPresets(); ++i)
        if (plugin.IsPresetInitialized(i) && plugin.GetPresetChunk(i)->Size() != 64)
            std::abort();

    // The bank as it now stands reads back to the same position it ends at.
    IByteChunk bank;
    if (!plugin.SerializePresets(&bank))
        std::abort();
    FuzzPlugin other(3);
    if (other.UnserializePresets(&bank, 0) != bank.Size())
        std::abort();
    return 0;
}
