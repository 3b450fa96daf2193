// SPDX-License-Identifier: MIT
#pragma once

// Byte surgery on encoded PNG files, for the tests of late failures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Offset of the first image data chunk's length field, or 0 when there is none.
inline size_t PngFirstIdat(const std::vector<uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    const size_t tag = text.find("IDAT");
    return tag == std::string::npos || tag < 4 ? 0 : tag - 4;
}

/// Scrambles the compressed image data, leaving everything before it intact: the header still
/// reads, a decode fails.
inline void DamagePngImageData(std::vector<uint8_t>& bytes)
{
    const size_t idat = PngFirstIdat(bytes);
    if (idat == 0)
        return;
    // The first byte of the zlib stream, then every third up to the end chunk.
    for (size_t i = idat + 8; i + 12 < bytes.size(); i += 3)
        bytes[i] ^= 0x5A;
}
