// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIBitmap.h"

/// Composition modes of `RasterBlit`, `RasterFillRect` and `RasterDrawLine`: the low 8 bits
/// choose the blend, `kRasterUseSourceAlpha` lets the source's alpha weight it.
enum RasterBlendMode
{
    kRasterBlendCopy = 0,
    kRasterBlendAdd = 1,
    kRasterBlendDodge = 2,
    kRasterBlendMultiply = 3,
    kRasterBlendOverlay = 4,
    /// The source pixel adjusts the destination's colour: red turns the hue by red / 256 of a
    /// turn, green / 128 scales the saturation and blue / 128 the value (0, 128, 128 keeps it).
    kRasterBlendHsvAdjust = 5,
    kRasterBlendMask = 0xFF,
    kRasterUseSourceAlpha = 0x10000
};

/// Copies the width x height block at (srcX, srcY) of `source` to (destX, destY) of `dest`,
/// composed by `mode` with the global weight `alpha` (0 to 1; the integer weight is
/// trunc(alpha x 256)). The block is clipped to both bitmaps, both sides moving together.
/// Nothing happens when a bitmap is missing or has no pixels, or when alpha is 0. Source and
/// destination may be the same bitmap, overlapping or not.
///
/// Copy (mode 0) at weight w: alpha 1 copies the rows, alpha 0.5 averages the halves of each
/// component, else each component becomes s + (d - s) x (256 - w) / 256. Copy with source alpha
/// (0x10000) at full weight: source alpha a = 0 keeps, 255 copies the colour with alpha 255,
/// else each colour component becomes s + (d - s) x (255 - a) / 256 and the alpha
/// min(255, a + dest alpha); below full weight, f = w x (a + 1) / 256 takes the place of a + 1.
///
/// Main thread only.
void RasterBlit(RasterIBitmap* dest, const RasterIBitmap* source, int destX, int destY, int srcX,
                int srcY, int width, int height, float alpha, int mode);

/// Composes one colour over the block at (x, y) of `dest` (clipped to it), with the same modes
/// and weights as `RasterBlit` as though the colour were a source bitmap of that block.
void RasterFillRect(RasterIBitmap* dest, int x, int y, int width, int height, RasterPixel color,
                    float alpha, int mode);

/// Composes one colour along the line from (x1, y1) to (x2, y2), both ends included; pixels
/// outside `dest` are skipped. For placeholders and outlines.
void RasterDrawLine(RasterIBitmap* dest, int x1, int y1, int x2, int y2, RasterPixel color,
                    float alpha, int mode);

/// Scales the whole of `source` to the destRect of `dest` by nearest neighbour, composed as by
/// `RasterBlit`, clipped to `dest`.
void RasterScaledBlit(RasterIBitmap* dest, const RasterIBitmap* source, RasterRect destRect,
                      float alpha, int mode);
