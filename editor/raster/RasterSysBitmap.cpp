// SPDX-License-Identifier: MIT
#include "RasterSysBitmap.h"

#include <algorithm>
#include <limits>

// The members start at 0 x 0, so a zero size returns at once from Resize and a positive one takes
// only the size; the context waits for the first use.
RasterSysBitmap::RasterSysBitmap(int w, int h)
{
    Resize(w, h);
}

RasterSysBitmap::~RasterSysBitmap()
{
    if (context)
        platform->DestroyContext(context);
}

bool RasterSysBitmap::Resize(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Asking for the current size changes nothing and reports false, so the context and its pixels
    // stay.
    if (w == width && h == height)
        return false;

    // A shrink that fits the existing context keeps it, and RowSpan stays the old span. Example: a
    // context of span 100 and height 50 resized to 60 x 30 makes `bits` start at row 50 - 30 = 20,
    // offset 20 * 100 pixels. Without a context yet, the branch is skipped and only the size is
    // recomputed.
    if (context && w <= allocatedSpan && h <= allocatedHeight && w > 0 && h > 0)
    {
        // The context's rows count from its bottom, so a smaller bitmap is its bottom rows.
        width = w;
        height = h;
        bits = platform->ContextBits(context) +
               static_cast<long long>(allocatedHeight - h) * allocatedSpan;
        return true;
    }

    if (context)
        platform->DestroyContext(context);
    context = nullptr;
    bits = nullptr;
    allocatedSpan = 0;
    allocatedHeight = 0;
    width = 0;
    height = 0;
    // The bound on w keeps `w + 3` below it from overflowing; a size of zero or below, or one too
    // wide, leaves a 0 x 0 bitmap and still reports a change.
    if (w < 1 || h < 1 || w > std::numeric_limits<int>::max() - 3)
        return true;
    // Rounds the width up to a multiple of 4 pixels, e.g. 101 becomes 104.
    const int span = (w + 3) & ~3;
    // Dividing the limit instead of multiplying span * 4 * h keeps the check itself from
    // overflowing.
    if (span > kRasterMaxBitmapBytes / 4 / h)
        return true;

    // Only the size is taken now; the pixels wait for the first use.
    platform = RasterGetPlatform();
    allocatedSpan = span;
    allocatedHeight = h;
    width = w;
    height = h;
    return true;
}

RasterContext* RasterSysBitmap::MakeContext() const
{
    if (context || width < 1)
        return context;
    // Once creation fails, the bitmap is 0 x 0, so later calls stop at `width < 1` and never
    // retry.
    context = platform->CreateContext(allocatedSpan, allocatedHeight);
    if (!context)
    {
        allocatedSpan = 0;
        allocatedHeight = 0;
        width = 0;
        height = 0;
        return nullptr;
    }
    bits = platform->ContextBits(context);
    return context;
}
