// SPDX-License-Identifier: MIT
#pragma once

#include "RasterPixel.h"

#include <cstdint>

/// The most pixel memory one bitmap may take; a larger size counts as one that cannot be
/// allocated, so an absurd size fails the same way on every system.
constexpr long long kRasterMaxBitmapBytes = 1LL << 30;

/// The abstract bitmap every raster operation draws into or reads from. Pixels are
/// `RasterPixel`s; rows run top to bottom, `RowSpan()` pixels apart.
///
/// Main thread only, like the whole raster layer.
class RasterIBitmap
{
public:
    virtual ~RasterIBitmap() = default;

    /// First pixel of the top row, or null when the bitmap has no pixels.
    virtual RasterPixel* Bits() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// Distance between the starts of two rows, in pixels (at least the width).
    virtual int RowSpan() const = 0;
    /// True when rows are stored bottom-up (the top row is the last in memory). Both bitmaps of
    /// this layer store rows top-down; the drawing code still honours the flag.
    virtual bool IsFlipped() const { return false; }
    /// Resizes to width x height; returns true when the size changed. Pixel contents are not
    /// kept. A size that cannot be allocated leaves a 0 x 0 bitmap without pixels.
    virtual bool Resize(int width, int height) = 0;
    /// The platform drawing context behind the pixels, or null for a memory bitmap.
    virtual void* DrawingContext() const { return nullptr; }
    /// Accelerated implementation of a drawing operation; 0 means "none, use the software
    /// path", which is what both bitmaps of this layer answer.
    virtual intptr_t Extended(int opCode, void* data)
    {
        (void)opCode;
        (void)data;
        return 0;
    }
};

/// Row y (0 = top) of a bitmap with pixels, whichever way its rows are stored.
inline RasterPixel* RasterRow(const RasterIBitmap& bitmap, int y)
{
    const long long step = static_cast<long long>(bitmap.RowSpan()) * y;
    return bitmap.IsFlipped() ? bitmap.Bits() - step : bitmap.Bits() + step;
}
