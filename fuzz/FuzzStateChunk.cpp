// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the state chunk reader, from the start and from a position that
// the first byte chooses.
#include "FuzzPlugin.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlugin plugin;
    IByteChunk chunk;
    chunk.PutBytes(data, static_cast<int>(size));
    const int pos = plugin.UnserializeParams(&chunk, 0);
    if (pos != (size >= 64 ? 64 : -1))
        std::abort();
    plugin.CheckValues();
    const int start = size > 0 ? data[0] - 16 : 0;
    plugin.ReadState(&chunk, start);
    plugin.CheckValues();

    // What was read writes back as exactly one double per parameter.
    IByteChunk out;
    if (!plugin.SerializeParams(&out) || out.Size() != 64)
        std::abort();
    return 0;
}
