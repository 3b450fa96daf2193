// SPDX-License-Identifier: MIT
#include "RasterMemBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
// Extra offset the first pixel can need past a malloc'd address; every allocation adds
// kPixelAlignment - 1 bytes, so the rounded-up start still leaves the full pixel storage.
constexpr size_t kPixelAlignment = 64;
constexpr int kMaxRowAlignment = 16;

// Turns an alignment into a mask for SpanFor: 12 keeps its lowest set bit 4 and gives 3, 32 is
// capped to 16 and gives 15, and 0 or 1 give 0.
int AlignMaskFor(int rowAlignment)
{
    if (rowAlignment < 2)
        return 0;
    int lowest = rowAlignment & -rowAlignment;
    if (lowest > kMaxRowAlignment)
        lowest = kMaxRowAlignment;
    return lowest - 1;
}

RasterPixel* AlignedBits(unsigned char* buffer)
{
    if (!buffer)
        return nullptr;
    const uintptr_t p = reinterpret_cast<uintptr_t>(buffer);
    return reinterpret_cast<RasterPixel*>((p + kPixelAlignment - 1) & ~(kPixelAlignment - 1));
}
} // namespace

RasterMemBitmap::RasterMemBitmap(int w, int h, int rowAlignment)
    : alignMask(AlignMaskFor(rowAlignment))
{
    Resize(w, h);
}

RasterMemBitmap::~RasterMemBitmap()
{
    std::free(buffer);
}

bool RasterMemBitmap::Resize(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Returns false only for an unchanged size; every other outcome, a failed allocation included,
    // returns true.
    if (w == width && h == height)
        return false;

    width = w;
    height = h;
    if (w == 0 || h == 0)
    {
        std::free(buffer);
        buffer = nullptr;
        bits = nullptr;
        allocatedBytes = 0;
        return true;
    }

    // A size beyond the limit is as impossible to allocate as one the system refuses.
    const long long span =
        (static_cast<long long>(w) + alignMask) & ~static_cast<long long>(alignMask);
    // Dividing the limit instead of multiplying keeps span * h * 4 from overflowing: w = 10 with
    // mask 3 gives span 12, so h may be at most the limit / 4 / 12.
    const bool representable = span <= kRasterMaxBitmapBytes / 4 / h;
    const size_t needed = representable ? static_cast<size_t>(span * h * 4) : 0;

    // A size that fits the current storage reuses the buffer as it is, without clearing it.
    if (representable && needed <= allocatedBytes && buffer)
    {
        bits = AlignedBits(buffer);
        return true;
    }

    if (representable)
    {
        // A quarter spare: needing 4800 bytes reserves 6000, so later growth up to that takes the
        // branch above.
        const size_t grown = needed * 5 / 4;
        if (auto* moved =
                static_cast<unsigned char*>(std::realloc(buffer, grown + kPixelAlignment - 1)))
        {
            buffer = moved;
            allocatedBytes = grown;
            bits = AlignedBits(buffer);
            return true;
        }
        // A failed realloc leaves the old block allocated, so it is freed before a malloc of the
        // exact size is tried.
        std::free(buffer);
        buffer = static_cast<unsigned char*>(std::malloc(needed + kPixelAlignment - 1));
        if (buffer)
        {
            allocatedBytes = needed;
            bits = AlignedBits(buffer);
            return true;
        }
    }
    else
    {
        std::free(buffer);
        buffer = nullptr;
    }

    // No memory: a bitmap without pixels, whose size no longer claims any.
    allocatedBytes = 0;
    bits = nullptr;
    width = 0;
    height = 0;
    return true;
}
