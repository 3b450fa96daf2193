// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// One pixel of every raster bitmap: a 32-bit value whose bytes in memory are blue, green, red,
/// alpha, so that read as a little-endian integer alpha is in bits 24-31, red 16-23, green 8-15
/// and blue 0-7. Components are not premultiplied by alpha.
using RasterPixel = uint32_t;

/// Byte positions of the components inside a pixel's four bytes in memory.
enum RasterPixelByte
{
    kRasterBlueByte = 0,
    kRasterGreenByte = 1,
    kRasterRedByte = 2,
    kRasterAlphaByte = 3
};

constexpr RasterPixel RasterRGBA(int red, int green, int blue, int alpha)
{
    return (static_cast<RasterPixel>(alpha & 0xFF) << 24) |
           (static_cast<RasterPixel>(red & 0xFF) << 16) |
           (static_cast<RasterPixel>(green & 0xFF) << 8) | static_cast<RasterPixel>(blue & 0xFF);
}

constexpr int RasterAlpha(RasterPixel p)
{
    return static_cast<int>(p >> 24);
}
constexpr int RasterRed(RasterPixel p)
{
    return static_cast<int>((p >> 16) & 0xFF);
}
constexpr int RasterGreen(RasterPixel p)
{
    return static_cast<int>((p >> 8) & 0xFF);
}
constexpr int RasterBlue(RasterPixel p)
{
    return static_cast<int>(p & 0xFF);
}

/// A block of pixels by its edges; right and bottom are exclusive, as everywhere in the editor.
struct RasterRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
