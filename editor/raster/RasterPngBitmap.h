// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIBitmap.h"
#include "RasterMemBitmap.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

/// The bitmap of a PNG file whose pixels are decoded when first asked for. Opening reads only
/// the header, so an editor that lays its controls out by the image sizes and is never drawn
/// pays no decode. The first `Bits()` or `RowSpan()` decodes the file into pixels laid out as
/// `RasterLoadPng` lays them out; should that fail (the data is damaged, or the file changed
/// since it was opened and no longer has the size given out) the bitmap keeps its size but has
/// no pixels, so it draws nothing, and the file is not tried again.
///
/// The decode is guarded: editors on several threads may ask for the pixels at once, and the
/// file is decoded once. Everything else is main thread only, like the whole raster layer.
class RasterPngBitmap : public RasterIBitmap
{
public:
    /// Reads the file's header; null when the file cannot be opened or its header is damaged
    /// or beyond the loader's limits.
    static std::unique_ptr<RasterPngBitmap> Open(const char* path);

    RasterPngBitmap(const RasterPngBitmap&) = delete;
    RasterPngBitmap& operator=(const RasterPngBitmap&) = delete;

    RasterPixel* Bits() const override { return Decoded().Bits(); }
    int Width() const override { return width; }
    int Height() const override { return height; }
    /// The decoded rows' span; the width when decoding failed.
    int RowSpan() const override;
    /// Gives up the file: the bitmap becomes plain memory of the new size.
    bool Resize(int width, int height) override;

private:
    RasterPngBitmap(std::string path, int width, int height);
    const RasterMemBitmap& Decoded() const
    {
        if (!tried.load(std::memory_order_acquire))
            Decode();
        return pixels;
    }
    void Decode() const;

    std::string path;
    int width;
    int height;
    mutable std::mutex decodeMutex;
    mutable std::atomic<bool> tried{false}; // set once pixels hold whatever they will hold
    mutable RasterMemBitmap pixels;         // written only under decodeMutex before `tried`
};
