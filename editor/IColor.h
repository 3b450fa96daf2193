// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// A colour as alpha, red, green, blue, each 0..255, not premultiplied.
struct IColor
{
    int32_t A = 255;
    int32_t R = 0;
    int32_t G = 0;
    int32_t B = 0;

    constexpr IColor() = default;
    constexpr IColor(int32_t a, int32_t r, int32_t g, int32_t b) : A(a), R(r), G(g), B(b) {}

    /// The raster layer's pixel value: blue in bits 0-7, green 8-15, red 16-23, alpha 24-31.
    constexpr uint32_t Packed() const
    {
        return (static_cast<uint32_t>(A & 0xff) << 24) | (static_cast<uint32_t>(R & 0xff) << 16) |
               (static_cast<uint32_t>(G & 0xff) << 8) | static_cast<uint32_t>(B & 0xff);
    }

    constexpr bool operator==(const IColor& o) const
    {
        return A == o.A && R == o.R && G == o.G && B == o.B;
    }
};

constexpr IColor kColorTransparent(0, 0, 0, 0);
constexpr IColor kColorBlack(255, 0, 0, 0);
constexpr IColor kColorGray(255, 127, 127, 127);
constexpr IColor kColorWhite(255, 255, 255, 255);
constexpr IColor kColorRed(255, 255, 0, 0);
constexpr IColor kColorGreen(255, 0, 255, 0);
constexpr IColor kColorBlue(255, 0, 0, 255);
constexpr IColor kColorYellow(255, 255, 255, 0);
constexpr IColor kColorOrange(255, 255, 127, 0);
