// SPDX-License-Identifier: MIT
// Decodes arbitrary bytes as a PNG, into a new bitmap and into one that is reused, and draws
// whatever comes out; reads the header alone too, which must give the size of every image that
// decodes.
#include "GuardedBitmap.h"
#include "RasterBlit.h"
#include "RasterMemBitmap.h"
#include "RasterPng.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<RasterIBitmap> bitmap(RasterLoadPngFromMemory(data, size));

    int headerW = 0, headerH = 0;
    const bool header = RasterReadPngSizeFromMemory(data, size, &headerW, &headerH);
    if (header &&
        (headerW < 1 || headerH < 1 || headerW > kRasterPngMaxSide || headerH > kRasterPngMaxSide ||
         static_cast<long long>(headerW) * headerH > kRasterPngMaxPixels))
        std::abort();
    if (bitmap && (!header || headerW != bitmap->Width() || headerH != bitmap->Height()))
        std::abort();

    if (bitmap)
    {
        const long long w = bitmap->Width(), h = bitmap->Height();
        if (w < 1 || h < 1 || w > kRasterPngMaxSide || h > kRasterPngMaxSide ||
            w * h > kRasterPngMaxPixels || !bitmap->Bits() || bitmap->RowSpan() < w)
            std::abort();
        // Every decoded pixel is readable, and drawing it stays in its target.
        GuardedBitmap target(13, 9, 0xFF808080u);
        const int at = static_cast<int>(size % 7) - 3;
        RasterBlit(&target, bitmap.get(), at, -at, 0, 0, bitmap->Width(), bitmap->Height(), 1.0f,
                   kRasterUseSourceAlpha);
        RasterBlit(&target, bitmap.get(), -at, at, 1, 1, 12, 8, 0.3f, 0);
        if (!target.GuardsIntact())
            std::abort();
    }

    // A bitmap that lives across inputs grows, shrinks and fails like the editor's ones.
    static RasterMemBitmap reused(0, 0, 4);
    RasterIBitmap* into = RasterLoadPngFromMemory(data, size, &reused);
    if (into && (into != &reused || !bitmap || reused.Width() != bitmap->Width() ||
                 reused.Height() != bitmap->Height()))
        std::abort();
    return 0;
}
