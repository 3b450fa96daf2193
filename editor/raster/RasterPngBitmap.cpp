// SPDX-License-Identifier: MIT
#include "RasterPngBitmap.h"

#include "RasterPng.h"

#include <utility>

namespace
{
/// Row alignment of decoded pixels, in pixels: the one `RasterLoadPng` gives its own bitmaps.
constexpr int kRowAlignment = 4;
} // namespace

std::unique_ptr<RasterPngBitmap> RasterPngBitmap::Open(const char* path)
{
    int w = 0, h = 0;
    if (!RasterReadPngSize(path, &w, &h))
        return nullptr;
    return std::unique_ptr<RasterPngBitmap>(new RasterPngBitmap(path, w, h));
}

RasterPngBitmap::RasterPngBitmap(std::string path_, int w, int h)
    : path(std::move(path_)), width(w), height(h), pixels(0, 0, kRowAlignment)
{}

int RasterPngBitmap::RowSpan() const
{
    const RasterMemBitmap& decoded = Decoded();
    return decoded.Bits() ? decoded.RowSpan() : width;
}

bool RasterPngBitmap::Resize(int w, int h)
{
    std::lock_guard<std::mutex> lock(decodeMutex);
    pixels.Resize(w, h);
    const bool changed = pixels.Width() != width || pixels.Height() != height;
    width = pixels.Width();
    height = pixels.Height();
    tried.store(true, std::memory_order_release);
    return changed;
}

void RasterPngBitmap::Decode() const
{
    std::lock_guard<std::mutex> lock(decodeMutex);
    if (tried.load(std::memory_order_relaxed))
        return;
    // The layout was made with the header's size: pixels of any other size are no use.
    if (!RasterLoadPng(path.c_str(), &pixels) || pixels.Width() != width ||
        pixels.Height() != height)
        pixels.Resize(0, 0);
    tried.store(true, std::memory_order_release);
}
