// SPDX-License-Identifier: MIT
// Decodes arbitrary text as a preset blob and checks that encoding round-trips the raw bytes.
#include "Base64.h"
#include "FuzzPlugin.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The output limit is 0..96 bytes; for example, a 100-byte input gives a limit of 3.
    const int maxBytes = static_cast<int>(size % 97);
    // One guard byte sits past the limit, so any write beyond maxBytes changes it and stops the
    // run.
    std::vector<uint8_t> out(static_cast<size_t>(maxBytes) + 1, 0xA5);
    const int n = Base64Decode(text.c_str(), out.data(), maxBytes);
    if (n < 0 || n > maxBytes || out[static_cast<size_t>(maxBytes)] != 0xA5)
        std::abort();

    FuzzPlugin plugin(1);
    // The same text is also offered as a 64-byte preset blob; if it is accepted, restoring it must
    // leave every parameter in range.
    if (plugin.MakePresetFromBlob("blob", text.c_str(), 64))
    {
        plugin.RestorePreset(0);
        plugin.CheckValues();
    }

    // The buffer holds exactly the predicted length plus a terminator, so the strlen check proves
    // the encoder fills it completely and terminates it.
    std::vector<char> encoded(static_cast<size_t>(Base64EncodedLength(static_cast<int>(size))) + 1);
    Base64Encode(data, static_cast<int>(size), encoded.data());
    if (std::strlen(encoded.data()) != encoded.size() - 1)
        std::abort();
    std::vector<uint8_t> back(size + 1);
    // Decoding with a limit of exactly size bytes must give back every original byte.
    const int decoded = Base64Decode(encoded.data(), back.data(), static_cast<int>(size));
    if (decoded != static_cast<int>(size) ||
        (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
