// SPDX-License-Identifier: MIT
// Draws arbitrary bytes as text with a cached font on the platform's font engine, with
// arbitrary flags, rectangle, colour and bitmap size; nothing may land outside the bitmap.
//
// Input: a 28-byte header (font, flags, four rectangle edges, bitmap width and height,
// colour, alpha), then the text.
#include "GuardedBitmap.h"
#include "RasterCachedFont.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    uint32_t Next32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | (pos < size ? data[pos++] : 0u);
        return v;
    }
    uint8_t Next8() { return pos < size ? data[pos++] : 0; }
};

struct FontChoice
{
    int height;
    int weight;
    bool italic;
    int quality;
    const char* face;
    int options;
};

// Fonts are made once: making them is the platform's slow path, drawing is what is fuzzed.
RasterCachedFont* Font(int index)
{
    static const FontChoice choices[] = {
        {10, 400, false, 0, "Monaco", 0x600},
        {13, 700, false, 4, "Tahoma", 0x600},
        {24, 400, true, 3, "Tahoma", 0x600},
        {9, 400, false, 0, "Monaco", 0x604},
    };
    static RasterCachedFont* fonts[4] = {};
    const int i = index % 4;
    if (!fonts[i])
    {
        const FontChoice& c = choices[i];
        fonts[i] = new RasterCachedFont;
        fonts[i]->SetFromPlatformFont(RasterGetPlatform()->CreateFont(c.height, 0, 0, 0, c.weight,
                                                                      c.italic, false, false, 0, 0,
                                                                      0, c.quality, 0, c.face),
                                      c.options);
    }
    return fonts[i];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    RasterCachedFont* font = Font(in.Next8());
    const int flags = static_cast<int>(in.Next32());
    RasterRect rect;
    rect.left = static_cast<int>(in.Next32());
    rect.top = static_cast<int>(in.Next32());
    rect.right = static_cast<int>(in.Next32());
    rect.bottom = static_cast<int>(in.Next32());
    const int width = in.Next8() % 70;
    const int height = in.Next8() % 50;
    const RasterPixel color = in.Next32();
    const float alpha = in.Next8() / 200.0f;
    const std::string text(reinterpret_cast<const char*>(data) + in.pos, size - in.pos);

    font->SetTextColor(color);
    font->SetCombineMode(0, alpha);
    GuardedBitmap bitmap(width, height, 0xFF102030u);
    // A length of -1 reads up to the first NUL, so both forms are exercised.
    const int length = (flags & 0x8) ? -1 : static_cast<int>(text.size());
    RasterRect r = rect;
    const int drawn = font->DrawText(width > 0 && height > 0 ? &bitmap : nullptr, text.c_str(),
                                     length, &r, flags);
    if (!bitmap.GuardsIntact() || drawn < 0)
        std::abort();
    if (!(flags & kRasterTextCalcRect) && std::memcmp(&r, &rect, sizeof r) != 0)
        std::abort();
    font->DrawGlyph(&bitmap, static_cast<int>(color), rect.left, rect.top, &rect);
    if (!bitmap.GuardsIntact())
        std::abort();
    return 0;
}
