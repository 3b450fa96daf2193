// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIBitmap.h"
#include "RasterPixel.h"
#include "RasterPlatform.h"
#include "RasterTextFlags.h"

/// The font interface that a text style points to; `RasterCachedFont` implements it.
///
/// Main thread only.
class RasterIFont
{
public:
    virtual ~RasterIFont() = default;

    /// Takes a platform font (owned when `options` has `kRasterFontOwnsPlatformFont`) and
    /// resets the glyph caches; see `RasterCachedFont` for the option bits.
    virtual void SetFromPlatformFont(RasterPlatformFont* font, int options) = 0;
    /// Each setter returns the previous value.
    virtual RasterPixel SetTextColor(RasterPixel color) = 0;
    virtual RasterPixel SetBkColor(RasterPixel color) = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual int SetEffectValue(int value) = 0;
    /// Composition mode (`RasterBlendMode`) and alpha of drawn text.
    virtual void SetCombineMode(int mode, float alpha) = 0;
    /// Draws UTF-8 text (length in bytes, or -1 up to the NUL) in the rectangle with the
    /// `RasterTextFlags`; returns the height of the text. With `kRasterTextCalcRect`, or
    /// without a bitmap, nothing is drawn; with `kRasterTextCalcRect` the rectangle's right and
    /// bottom receive the extent.
    virtual int DrawText(RasterIBitmap* bitmap, const char* text, int length, RasterRect* rect,
                         int flags) = 0;
    virtual RasterPixel TextColor() const = 0;
    virtual RasterPlatformFont* PlatformFont() const = 0;
    virtual int LineHeight() const = 0;
    /// Draws one glyph with the pen at (x, y), the top-left of its line, clipped to `clip` (null:
    /// none) and the bitmap.
    virtual void DrawGlyph(RasterIBitmap* bitmap, int codePoint, int x, int y,
                           const RasterRect* clip) = 0;
};
