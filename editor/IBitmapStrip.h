// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class RasterIBitmap;

/// A loaded bitmap seen as a strip of equal frames stacked vertically (or side by side).
/// The raster bitmap belongs to the editor-wide bitmap cache. A strip whose file could not be
/// loaded has no bitmap but keeps a placeholder size, so that the layout still places its
/// control and the control draws a visible placeholder instead of the picture.
struct IBitmapStrip
{
    RasterIBitmap* bitmap = nullptr;
    int32_t W = 0;
    int32_t H = 0;
    int32_t N = 1;
    bool framesAreHorizontal = false;

    IBitmapStrip() = default;
    IBitmapStrip(RasterIBitmap* bmp, int32_t w, int32_t h, int32_t n = 1, bool horizontal = false)
        : bitmap(bmp), W(w), H(h), N(n < 1 ? 1 : n), framesAreHorizontal(horizontal)
    {}

    /// The frame number (from 1) that shows a 0..1 value: trunc((N - 1) x value + 0.5) + 1,
    /// limited to the strip. Values beyond any range (or not a number) give an end frame
    /// instead of an undefined conversion.
    int FrameForValue(double value) const
    {
        const double f = (N - 1) * value + 0.5;
        if (!(f >= 1.0))
            return 1;
        if (f >= N)
            return N;
        return static_cast<int>(f) + 1;
    }

    /// Height of one frame (the whole height for side-by-side frames).
    int FrameHeight() const { return framesAreHorizontal ? H : H / N; }
    int FrameWidth() const { return framesAreHorizontal ? W / N : W; }
};
