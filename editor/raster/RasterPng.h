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

/// Reads only the header of a PNG file: its width and height, checked against the same limits
/// as a decode. True when the header reads and is within them; the image data is not looked at,
/// so a decode may still fail. Leaves the outputs alone on failure.
bool RasterReadPngSize(const char* path, int* width, int* height);

/// The same from a PNG held in memory.
bool RasterReadPngSizeFromMemory(const void* data, size_t size, int* width, int* height);

/// How many decodes the loaders above have started in this process, successful or not; header
/// reads do not count. Any thread.
long long RasterPngDecodeCount();

/// Writes the bitmap as an 8-bit RGBA PNG; returns false when it has no pixels or the file
/// cannot be written (a partial file is removed).
bool RasterWritePng(const char* path, const RasterIBitmap& bitmap);
