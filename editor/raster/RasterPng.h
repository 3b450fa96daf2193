// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIBitmap.h"

#include <cstddef>

/// The largest image side and pixel count the PNG loader accepts; larger images yield null
/// before anything of their size is allocated.
constexpr int kRasterPngMaxSide = 16384;
constexpr long long kRasterPngMaxPixels = 1LL << 26;

/// Decodes a PNG file into `into` (resized to the image) or, when `into` is null, into a new
/// `RasterMemBitmap` with row alignment 4 that the caller owns. Every colour type and depth
/// becomes 8-bit blue, green, red, alpha; images without alpha come out opaque, transparency
/// chunks become alpha. Returns the bitmap, or null when the file cannot be opened or decoded,
/// exceeds the limits above or cannot be allocated (a bitmap made here is then deleted; `into`
/// is kept, its pixels undefined). Produces no message.
///
/// Main thread only.
RasterIBitmap* RasterLoadPng(const char* path, RasterIBitmap* into = nullptr);

/// The same from a PNG held in memory.
RasterIBitmap* RasterLoadPngFromMemory(const void* data, size_t size,
                                       RasterIBitmap* into = nullptr);

/// Writes the bitmap as an 8-bit RGBA PNG; returns false when it has no pixels or the file
/// cannot be written (a partial file is removed).
bool RasterWritePng(const char* path, const RasterIBitmap& bitmap);
