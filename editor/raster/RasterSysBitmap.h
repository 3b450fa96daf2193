// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIBitmap.h"
#include "RasterPlatform.h"

/// A bitmap backed by a platform drawing context, so that the platform can draw into it (text)
/// and read it (presenting). Rows are padded to a multiple of 4 pixels. Shrinking within the
/// allocated size keeps the context and shows its bottom rows, as the platform counts rows
/// from the bottom.
///
/// Main thread only.
class RasterSysBitmap : public RasterIBitmap
{
public:
    RasterSysBitmap(int width = 0, int height = 0);
    ~RasterSysBitmap() override;
    RasterSysBitmap(const RasterSysBitmap&) = delete;
    RasterSysBitmap& operator=(const RasterSysBitmap&) = delete;

    RasterPixel* Bits() const override { return bits; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    int RowSpan() const override { return allocatedSpan; }
    bool Resize(int width, int height) override;
    void* DrawingContext() const override { return context; }

    RasterContext* Context() const { return context; }
    /// Row of the context's memory that holds the bitmap's top row (0 unless shrunk in place).
    int ContextTopRow() const { return allocatedHeight - height; }
    int AllocatedHeight() const { return allocatedHeight; }

private:
    RasterContext* context = nullptr;   // owned
    RasterPlatform* platform = nullptr; // the one that made the context, which destroys it
    RasterPixel* bits = nullptr;
    int width = 0;
    int height = 0;
    int allocatedSpan = 0;
    int allocatedHeight = 0;
};
