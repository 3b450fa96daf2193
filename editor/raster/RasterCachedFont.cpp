// SPDX-License-Identifier: MIT
#include "RasterCachedFont.h"

#include "RasterBlit.h"
#include "RasterSysBitmap.h"
#include "RasterUtf8.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr int kMinScratchSide = 256;
constexpr RasterPixel kWhite = 0xFFFFFFFFu;
constexpr RasterPixel kOpaqueBlack = 0xFF000000u;
constexpr long long kIntMax = 0x7FFFFFFF;
constexpr int kMaxCodePoint = 0x10FFFF;

// The bitmap glyphs are rendered into, shared by every font of the process and never freed.
RasterSysBitmap* Scratch()
{
    static RasterSysBitmap* scratch = nullptr;
    if (!scratch)
    {
        scratch = new RasterSysBitmap(kMinScratchSide, kMinScratchSide);
        RasterPlatform* platform = RasterGetPlatform();
        platform->SetTextColor(scratch->Context(), kWhite);
        platform->SetBkMode(scratch->Context(), kRasterBkTransparent);
    }
    return scratch;
}

// Writes the UTF-8 form of cp into out (1 to 4 bytes, no terminator) and returns the byte count.
// For example, 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. FindGlyph has already rejected
// values outside 0 to 0x10FFFF.
int EncodeUtf8(int cp, char* out)
{
    if (cp < 0x80)
    {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Saturates a 64-bit sum to the int range. For example, rect->left + textW beyond 2147483647
// becomes 2147483647 instead of wrapping.
int ClampInt(long long v)
{
    return static_cast<int>(std::max(-kIntMax - 1, std::min(kIntMax, v)));
}

// Weight of drawn text, 0 to 256.
int WeightOf(float alpha)
{
    // The negated test also sends NaN and negative alphas to 0. Otherwise 0.5 gives 128 and 0.999
    // gives 255; only alpha 1 and above reach 256.
    if (!(alpha > 0.0f))
        return 0;
    return alpha >= 1.0f ? 256 : static_cast<int>(alpha * 256.0f);
}
} // namespace

RasterCachedFont::~RasterCachedFont()
{
    DestroyOwnedFont();
}

// Destroys through fontPlatform, the platform that was current when the font was set. Nulling font
// makes a second call, such as the one in the destructor, do nothing.
void RasterCachedFont::DestroyOwnedFont()
{
    if (font && (options & kRasterFontOwnsPlatformFont))
        fontPlatform->DestroyFont(font);
    font = nullptr;
}

void RasterCachedFont::SetFromPlatformFont(RasterPlatformFont* newFont, int newOptions)
{
    // Passing the font already held keeps it alive, so re-setting the same font with new options
    // does not destroy it.
    if (font != newFont)
        DestroyOwnedFont();
    options = newOptions;
    font = newFont;
    fontPlatform = RasterGetPlatform();
    // The line height is read by selecting the font into the scratch context and then restoring
    // the previous selection. It stays 0 when no font is given.
    lineHeight = 0;
    if (font)
    {
        RasterSysBitmap* scratch = Scratch();
        RasterPlatform* platform = RasterGetPlatform();
        RasterPlatformFont* previous = platform->SelectFont(scratch->Context(), font);
        lineHeight = platform->TextLineHeight(scratch->Context());
        platform->SelectFont(scratch->Context(), previous);
    }
    // The cached maps belong to the old font, so all are dropped. An ASCII-only font renders all
    // 128 glyphs here and never renders later.
    ClearGlyphs();
    if (options & kRasterFontAsciiOnly)
        for (Glyph& glyph : ascii)
            RenderGlyph(glyph);
}

// Each setter returns the previous value, so a caller can restore it.
RasterPixel RasterCachedFont::SetTextColor(RasterPixel color)
{
    return std::exchange(textColor, color);
}

RasterPixel RasterCachedFont::SetBkColor(RasterPixel color)
{
    return std::exchange(bkColor, color);
}

int RasterCachedFont::SetBkMode(int mode)
{
    return std::exchange(bkMode, mode);
}

int RasterCachedFont::SetEffectValue(int value)
{
    return std::exchange(effectValue, value);
}

void RasterCachedFont::SetCombineMode(int mode, float newAlpha)
{
    combineMode = mode;
    alpha = newAlpha;
}

// Every table entry keeps its own code point, so ascii[cp].codePoint == cp always holds.
// shrink_to_fit also gives back the memory of the list and the coverage buffer.
void RasterCachedFont::ClearGlyphs()
{
    for (int cp = 0; cp < 128; ++cp)
    {
        ascii[cp] = Glyph();
        ascii[cp].codePoint = cp;
    }
    extended.clear();
    extended.shrink_to_fit();
    coverage.clear();
    coverage.shrink_to_fit();
}

// Returns null for code points outside Unicode, and for non-ASCII ones in an ASCII-only font.
// Otherwise the glyph is created and rendered on first use. A pointer into extended is only good
// until the next insertion, which may move the list.
RasterCachedFont::Glyph* RasterCachedFont::FindGlyph(int codePoint)
{
    if (codePoint < 0 || codePoint > kMaxCodePoint)
        return nullptr;
    Glyph* glyph = nullptr;
    if (codePoint < 128)
        glyph = &ascii[codePoint];
    else if (options & kRasterFontAsciiOnly)
        return nullptr;
    else
    {
        // The binary search keeps extended sorted. For example, with entries for 0xE9 and 0x20AC,
        // looking up 0x3B1 inserts it between them. Every code point asked for gets an entry, even
        // one whose rendering yields no cell.
        auto at = std::lower_bound(extended.begin(), extended.end(), codePoint,
                                   [](const Glyph& g, int cp) { return g.codePoint < cp; });
        if (at == extended.end() || at->codePoint != codePoint)
        {
            Glyph fresh;
            fresh.codePoint = codePoint;
            at = extended.insert(at, fresh);
        }
        glyph = &*at;
    }
    // RenderGlyph marks the glyph rendered even when it fails, so a failed glyph is never retried.
    if (!glyph->rendered)
        RenderGlyph(*glyph);
    return glyph;
}

void RasterCachedFont::RenderGlyph(Glyph& glyph)
{
    glyph.rendered = true;
    glyph.width = 0;
    glyph.height = 0;
    glyph.advance = 0;
    // Without a font, or when the font is too tall, the glyph stays empty with advance 0.
    if (!font || lineHeight > kMaxLineHeight)
        return;

    RasterSysBitmap* scratch = Scratch();
    // The cell needs room for a line plus margins. For example, line height 20 needs a 48 x 48
    // scratch. The scratch only ever grows.
    const int side = lineHeight < 1 ? 10 : 2 * lineHeight + 8;
    if (scratch->Width() < side || scratch->Height() < side)
        scratch->Resize(std::max(scratch->Width(), side), std::max(scratch->Height(), side));
    RasterContext* context = scratch->Context();
    if (!context)
        return;

    RasterPlatform* platform = RasterGetPlatform();
    // Colour and mode are set again before every glyph rather than relying on the values set when
    // the scratch was created.
    platform->SetTextColor(context, kWhite);
    platform->SetBkMode(context, kRasterBkTransparent);
    RasterPlatformFont* previous = platform->SelectFont(context, font);

    char utf8[4];
    const int bytes = EncodeUtf8(glyph.codePoint, utf8);
    // The margin widens with the font: line height 20 gives 20 / 16 + 2 = 3, and 40 gives 4.
    const int margin = lineHeight < 16 ? 2 : lineHeight / 16 + 2;
    RasterRect extent;
    // This call only measures. The extent's width becomes the advance and its height the cell
    // height.
    platform->DrawText(context, utf8, bytes, &extent, kRasterTextCalcRect | kRasterTextSingleLine);
    const int advance = std::max(0, extent.right - extent.left);
    // The cell is cut to the scratch size, so a glyph wider than the scratch loses its right part.
    const int blockW = std::min(advance + 2 * margin, scratch->Width());
    const int blockH = std::min(std::max(0, extent.bottom - extent.top), scratch->Height());

    // White on black with the margin on both sides, so that overhanging strokes stay in the cell.
    RasterFillRect(scratch, 0, 0, blockW, blockH, kOpaqueBlack, 1.0f, kRasterBlendCopy);
    const int top = scratch->ContextTopRow();
    RasterRect at{margin, top, scratch->Width(), top + scratch->Height()};
    platform->DrawText(context, utf8, bytes, &at, kRasterTextSingleLine);
    platform->SelectFont(context, previous);

    const size_t cellBytes = static_cast<size_t>(std::max(0, blockW)) * std::max(0, blockH);
    // The advance is stored before the budget check. A glyph whose coverage is not kept still
    // moves the pen, so spacing stays right. The value is capped at 32767 to fit int16_t.
    glyph.advance = static_cast<int16_t>(std::min(advance, 0x7FFF));
    // When the coverage budget would be exceeded, width stays 0. The glyph is then never blended,
    // but it still advances.
    if (cellBytes == 0 || coverage.size() + cellBytes > kMaxCoverageBytes)
        return;
    glyph.coverageOffset = static_cast<int32_t>(coverage.size());
    glyph.width = static_cast<int16_t>(blockW);
    glyph.height = static_cast<int16_t>(blockH);
    // The cell was drawn margin pixels to the right, so offsetX moves it back to line the strokes
    // up with the pen.
    glyph.offsetX = static_cast<int16_t>(-margin);
    glyph.offsetY = 0;
    for (int y = 0; y < blockH; ++y)
    {
        // White text on black makes all colour components equal, so green alone serves as 0-255
        // coverage. The rows are stored blockW bytes apart from coverageOffset.
        const RasterPixel* row = RasterRow(*scratch, y);
        for (int x = 0; x < blockW; ++x)
            coverage.push_back(static_cast<uint8_t>(RasterGreen(row[x])));
    }
}

int RasterCachedFont::GlyphAdvance(int codePoint)
{
    const Glyph* glyph = FindGlyph(codePoint);
    return glyph ? glyph->advance : 0;
}

// Returns the total height (lines x lineHeight) and reports the widest line's advance through
// widest. A negative length means the text is NUL-terminated. Empty text has 0 lines. "a\n" counts
// 2 lines, since each newline starts one. '\r' is ignored, and so is '\n' in single-line mode.
long long RasterCachedFont::MeasureLines(const char* text, int length, bool singleLine,
                                         long long* widest)
{
    const size_t bytes = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + bytes;
    long long lines = bytes > 0 ? 1 : 0, width = 0;
    *widest = 0;
    while (p < end)
    {
        const int cp = RasterNextCodePoint(&p, end);
        if (cp == '\r' || (cp == '\n' && singleLine))
            continue;
        if (cp == '\n')
        {
            *widest = std::max(*widest, width);
            width = 0;
            ++lines;
            continue;
        }
        width += GlyphAdvance(cp);
    }
    *widest = std::max(*widest, width);
    return lines * lineHeight;
}

// Returns the text height clamped to int. With kRasterTextCalcRect it only extends rect to the
// text's width and height from its left and top, and draws nothing.
int RasterCachedFont::DrawText(RasterIBitmap* bitmap, const char* text, int length,
                               RasterRect* rect, int flags)
{
    if (!text || !rect)
        return 0;
    const bool singleLine = (flags & kRasterTextSingleLine) != 0;
    long long textW = 0;
    const long long textH = MeasureLines(text, length, singleLine, &textW);
    if (flags & kRasterTextCalcRect)
    {
        rect->right = ClampInt(rect->left + textW);
        rect->bottom = ClampInt(rect->top + textH);
        return ClampInt(textH);
    }
    if (!bitmap || !bitmap->Bits() || bitmap->Width() <= 0 || bitmap->Height() <= 0)
        return ClampInt(textH);

    // Colour alpha scales the combine alpha. For example, colour alpha 128 with alpha 1 gives
    // about 0.502, so the weight is 128.
    float effective = alpha;
    if (flags & kRasterTextUseColorAlpha)
        effective *= RasterAlpha(textColor) / 255.0f;
    const int weight = WeightOf(effective);
    if (weight == 0)
        return ClampInt(textH);

    long long x = rect->left, y = rect->top;
    // Centring wins over right alignment. Every line is placed by the widest line's width. For
    // example, rect 0 to 100 with textW 40 starts at x = 30.
    if (flags & kRasterTextHCenter)
        x += (static_cast<long long>(rect->right) - rect->left - textW) / 2;
    else if (flags & kRasterTextRight)
        x = rect->right - textW;
    if (flags & kRasterTextVCenter)
        y += (static_cast<long long>(rect->bottom) - rect->top - textH) / 2;
    else if (flags & kRasterTextBottom)
        y = rect->bottom - textH;

    // The clip is the bitmap bounds, narrowed to rect unless kRasterTextNoClip is set. An empty
    // intersection draws nothing but still returns the height.
    RasterRect clip{0, 0, bitmap->Width(), bitmap->Height()};
    if (!(flags & kRasterTextNoClip))
    {
        clip.left = std::max(clip.left, rect->left);
        clip.top = std::max(clip.top, rect->top);
        clip.right = std::min(clip.right, rect->right);
        clip.bottom = std::min(clip.bottom, rect->bottom);
        if (clip.left >= clip.right || clip.top >= clip.bottom)
            return ClampInt(textH);
    }

    const size_t bytes = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + bytes;
    long long penX = x, penY = y;
    // Drawing stops once the pen's line starts at or below the clip bottom. Lines above the clip
    // top are walked but not blended.
    while (p < end && penY < clip.bottom)
    {
        const int cp = RasterNextCodePoint(&p, end);
        if (cp == '\r' || (cp == '\n' && singleLine))
            continue;
        if (cp == '\n')
        {
            penX = x;
            penY += lineHeight;
            continue;
        }
        // Past the clip's right edge the rest of the line cannot show; its glyphs need not
        // even be rendered.
        if (penX >= clip.right + 2LL * kMaxLineHeight)
            continue;
        const Glyph* glyph = FindGlyph(cp);
        if (!glyph)
            continue;
        // Glyphs without a cell only move the pen. This includes their background, which is not
        // filled even in opaque mode.
        if (glyph->width > 0 && penY + lineHeight > clip.top)
            BlendGlyph(bitmap, *glyph, penX, penY, clip, weight);
        penX += glyph->advance;
    }
    return ClampInt(textH);
}

// Draws one glyph at pen (x, y), clipped to the bitmap and to clip when given. Only the combine
// alpha weights it; the text colour's alpha does not.
void RasterCachedFont::DrawGlyph(RasterIBitmap* bitmap, int codePoint, int x, int y,
                                 const RasterRect* clip)
{
    if (!bitmap || !bitmap->Bits())
        return;
    RasterRect bounds{0, 0, bitmap->Width(), bitmap->Height()};
    if (clip)
    {
        bounds.left = std::max(bounds.left, clip->left);
        bounds.top = std::max(bounds.top, clip->top);
        bounds.right = std::min(bounds.right, clip->right);
        bounds.bottom = std::min(bounds.bottom, clip->bottom);
    }
    const int weight = WeightOf(alpha);
    const Glyph* glyph = FindGlyph(codePoint);
    if (glyph && glyph->width > 0 && weight > 0 && bounds.left < bounds.right &&
        bounds.top < bounds.bottom)
        BlendGlyph(bitmap, *glyph, x, y, bounds, weight);
}

// In opaque mode, the glyph's advance by the line height is first filled with bkColor at full
// weight, whatever the text weight.
void RasterCachedFont::BlendGlyph(RasterIBitmap* bitmap, const Glyph& glyph, long long penX,
                                  long long penY, const RasterRect& clip, int weight)
{
    if (bkMode == kRasterBkOpaque)
    {
        const long long x0 = std::max<long long>(penX, clip.left);
        const long long x1 = std::min<long long>(penX + glyph.advance, clip.right);
        const long long y0 = std::max<long long>(penY, clip.top);
        const long long y1 = std::min<long long>(penY + lineHeight, clip.bottom);
        if (x0 < x1 && y0 < y1)
            RasterFillRect(bitmap, static_cast<int>(x0), static_cast<int>(y0),
                           static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), bkColor, 1.0f,
                           kRasterBlendCopy);
    }
    // The cell is clipped on both axes. The coverage row for bitmap row y begins at coverageOffset
    // + (y - top) x width, shifted by the clipped-off left columns.
    const long long left = penX + glyph.offsetX, top = penY + glyph.offsetY;
    const long long x0 = std::max<long long>(left, clip.left);
    const long long x1 = std::min<long long>(left + glyph.width, clip.right);
    const long long y0 = std::max<long long>(top, clip.top);
    const long long y1 = std::min<long long>(top + glyph.height, clip.bottom);
    const int cr = RasterRed(textColor), cg = RasterGreen(textColor), cb = RasterBlue(textColor);
    for (long long y = y0; y < y1; ++y)
    {
        const uint8_t* cov =
            &coverage[static_cast<size_t>(glyph.coverageOffset) +
                      static_cast<size_t>(y - top) * glyph.width + static_cast<size_t>(x0 - left)];
        RasterPixel* d = RasterRow(*bitmap, static_cast<int>(y)) + x0;
        for (long long x = x0; x < x1; ++x, ++d, ++cov)
        {
            if (*cov == 0)
                continue;
            // Each component moves toward the text colour by the coverage times the weight.
            const int w = *cov * weight / 255;
            const int db = RasterBlue(*d), dg = RasterGreen(*d), dr = RasterRed(*d);
            const int da = RasterAlpha(*d);
            *d = RasterRGBA(dr + (cr - dr) * w / 256, dg + (cg - dg) * w / 256,
                            db + (cb - db) * w / 256, da + (255 - da) * w / 256);
        }
    }
}
