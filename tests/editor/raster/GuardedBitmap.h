// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIBitmap.h"

#include <cstddef>
#include <vector>

/// A bitmap whose rows sit inside a larger buffer: a band of guard pixels above and below it
/// and padding to the right of each row, all filled with a marker. Any write outside the
/// bitmap changes a guard pixel. It cannot be resized; `flipped` stores rows bottom-up.
class GuardedBitmap : public RasterIBitmap
{
public:
    static constexpr RasterPixel kGuard = 0xDEADBEEFu;
    static constexpr int kBand = 8; // rows above and below, pixels right of each row

    GuardedBitmap(int width, int height, RasterPixel fill = 0, bool flipped = false)
        : width(width), height(height), span(width + kBand), flipped(flipped),
          storage(static_cast<size_t>(span) * (height + 2 * kBand), kGuard)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                RasterRow(*this, y)[x] = fill;
    }

    RasterPixel* Bits() const override
    {
        const int top = flipped ? kBand + height - 1 : kBand;
        return const_cast<RasterPixel*>(storage.data()) + static_cast<size_t>(top) * span;
    }
    int Width() const override { return width; }
    int Height() const override { return height; }
    int RowSpan() const override { return span; }
    bool IsFlipped() const override { return flipped; }
    bool Resize(int, int) override { return false; }

    RasterPixel At(int x, int y) const { return RasterRow(*this, y)[x]; }
    void Set(int x, int y, RasterPixel p) { RasterRow(*this, y)[x] = p; }

    /// True when no pixel outside the bitmap's rows and columns was written.
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < storage.size(); ++i)
        {
            const long long row = static_cast<long long>(i / span) - kBand;
            const long long col = static_cast<long long>(i % span);
            const bool inside = row >= 0 && row < height && col < width;
            if (!inside && storage[i] != kGuard)
                return false;
        }
        return true;
    }

private:
    int width;
    int height;
    int span;
    bool flipped;
    std::vector<RasterPixel> storage;
};
