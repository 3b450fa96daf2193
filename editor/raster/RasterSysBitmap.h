// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIBitmap.h"
#include "RasterPlatform.h"

/// A bitmap backed by a platform drawing context, so that the platform can draw into it (text)
/// and read it (presenting). Rows are padded to a multiple of 4 pixels. Shrinking within the
/// allocated size keeps the context and shows its bottom rows, as the platform counts rows
/// from the bottom.
///
/// The context, and so the pixel memory, is made on first use (`Bits`, `DrawingContext`,
/// `Context`), not when the bitmap is sized: an editor that is never shown holds no pixels.
/// If it cannot be made then, the bitmap becomes 0 x 0 without pixels, as after a `Resize` to a
/// size that cannot be allocated.
///
/// Main thread only.
class RasterSysBitmap : public RasterIBitmap
{
public:
    RasterSysBitmap(int width = 0, int height = 0);
    ~RasterSysBitmap() override;
    RasterSysBitmap(const RasterSysBitmap&) = delete;
    RasterSysBitmap& operator=(const RasterSysBitmap&) = delete;

    RasterPixel* Bits() const override { return MakeContext() ? bits : nullptr; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    int RowSpan() const override { return allocatedSpan; }
    bool Resize(int width, int height) override;
    void* DrawingContext() const override { return MakeContext(); }

    RasterContext* Context() const { return MakeContext(); }
    /// Row of the context's memory that holds the bitmap's top row (0 unless shrunk in place).
    int ContextTopRow() const { return allocatedHeight - height; }
    int AllocatedHeight() const { return allocatedHeight; }

private:
    /// The context, made now if the bitmap has a size but no context yet; null without one.
    RasterContext* MakeContext() const;

    // Mutable: the context is made, or found impossible, on first use through the accessors.
    mutable RasterContext* context = nullptr;   // owned
    mutable RasterPlatform* platform = nullptr; // the one that makes and destroys the context
    mutable RasterPixel* bits = nullptr;
    mutable int width = 0;
    mutable int height = 0;
    mutable int allocatedSpan = 0;   // of the context, or of the one to be made
    mutable int allocatedHeight = 0; // likewise
};
