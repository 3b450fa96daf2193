// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIBitmap.h"

#include <cstddef>

/// A bitmap in plain memory. Rows are padded to the row alignment given at construction and the
/// first pixel sits on a 64-byte boundary. Growing reserves a quarter more than needed, so a
/// run of small growths does not reallocate each time; shrinking keeps the buffer.
///
/// Main thread only.
class RasterMemBitmap : public RasterIBitmap
{
public:
    /// rowAlignment in pixels: below 2 leaves rows unpadded; otherwise rows are padded to the
    /// alignment's lowest set bit, at most 16 pixels (the editor passes 4).
    RasterMemBitmap(int width = 0, int height = 0, int rowAlignment = 4);
    ~RasterMemBitmap() override;
    RasterMemBitmap(const RasterMemBitmap&) = delete;
    RasterMemBitmap& operator=(const RasterMemBitmap&) = delete;

    RasterPixel* Bits() const override { return bits; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    int RowSpan() const override { return SpanFor(width); }
    bool Resize(int width, int height) override;

    /// Bytes of pixel storage the buffer can hold without reallocating.
    size_t AllocatedBytes() const { return allocatedBytes; }

private:
    int SpanFor(int w) const { return (w + alignMask) & ~alignMask; }

    unsigned char* buffer = nullptr; // owned, malloc'd; 63 bytes larger than allocatedBytes
    RasterPixel* bits = nullptr;     // buffer rounded up to 64 bytes
    int width = 0;
    int height = 0;
    size_t allocatedBytes = 0;
    int alignMask = 0;
};
