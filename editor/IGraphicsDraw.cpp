// SPDX-License-Identifier: MIT
// The editor's drawing side: the bitmap and font caches shared by every editor of the
// process, bitmap frames, placeholders and text.
#include "IGraphics.h"

#include "FwMutex.h"
#include "RasterBlit.h"
#include "RasterCachedFont.h"
#include "RasterPlatform.h"
#include "RasterSysBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Option word of the editor's fonts: the font owns its platform font.
constexpr int kEditorFontOptions = kRasterFontOwnsPlatformFont | kRasterFontEditorReserved;
constexpr int kWeightBold = 700;
constexpr int kWeightNormal = 400;
/// Colours of the crossed box drawn where a bitmap is missing: loud on purpose.
constexpr RasterPixel kPlaceholderFill = RasterRGBA(64, 0, 64, 255);
constexpr RasterPixel kPlaceholderLine = RasterRGBA(255, 0, 255, 255);

/// Bitmaps by resource id, kept for the life of the module.
struct BitmapCache
{
    struct Entry
    {
        int id;
        std::string fileName; // as first asked for, for the list of missing resources
        std::unique_ptr<RasterIBitmap> bitmap;
    };
    FwMutex mutex;
    std::vector<Entry> entries;

    RasterIBitmap* Find(int id)
    {
        for (const Entry& e : entries)
            if (e.id == id)
                return e.bitmap.get();
        return nullptr;
    }

    std::string FileOf(const RasterIBitmap* bitmap)
    {
        for (const Entry& e : entries)
            if (e.bitmap.get() == bitmap)
                return e.fileName;
        return std::string();
    }
};

/// Fonts by size, orientation, style and face; colour, alignment and quality play no part.
struct FontCache
{
    struct Entry
    {
        int size;
        int orientation;
        int style;
        char face[IText::kFaceSize];
        std::unique_ptr<RasterIFont> font;
    };
    FwMutex mutex;
    std::vector<Entry> entries;
};

// Never destroyed: controls of editors that outlive static destruction may still point in.
BitmapCache& Bitmaps()
{
    static BitmapCache* cache = new BitmapCache;
    return *cache;
}

FontCache& Fonts()
{
    static FontCache* cache = new FontCache;
    return *cache;
}

int PlatformQuality(int styleQuality)
{
    if (styleQuality == IText::kQualityDefault)
        return kRasterQualityDefault;
    if (styleQuality == IText::kQualityAntiAliased || styleQuality == IText::kQualityClearType)
        return kRasterQualityAntialiased;
    return kRasterQualityNonAntialiased;
}

RasterPlatformFont* CreatePlatformFont(const IText& style, int height)
{
    const int escapement = style.orientation * 10;
    return RasterGetPlatform()->CreateFont(height, 0, escapement, escapement,
                                           style.style == IText::kStyleBold ? kWeightBold
                                                                            : kWeightNormal,
                                           style.style == IText::kStyleItalic, false, false, 0, 0,
                                           0, PlatformQuality(style.quality), 0, style.font);
}

/// The font for a style, from the cache or newly made; null when the platform has none.
RasterIFont* FontFor(IText* style)
{
    if (style->cachedFont)
        return style->cachedFont;
    FontCache& cache = Fonts();
    FwMutexLock lock(cache.mutex);
    for (const FontCache::Entry& e : cache.entries)
    {
        if (e.size == style->size && e.orientation == style->orientation &&
            e.style == style->style && std::strcmp(e.face, style->font) == 0)
        {
            style->cachedFont = e.font.get();
            return style->cachedFont;
        }
    }

    const int height = std::max(2, static_cast<int>(style->size));
    RasterPlatformFont* platformFont = CreatePlatformFont(*style, height);
    if (!platformFont)
        return nullptr;
    auto font = std::make_unique<RasterCachedFont>();
    font->SetFromPlatformFont(platformFont, kEditorFontOptions);
    // Faces differ in how their nominal size maps to a line height: correct once so that the
    // line comes out as tall as asked, and keep whatever the second attempt gives.
    const int lineHeight = font->LineHeight();
    if (lineHeight > 0 && lineHeight != height)
    {
        const int corrected =
            static_cast<int>(static_cast<double>(height) * height / lineHeight + 0.5);
        if (RasterPlatformFont* second = CreatePlatformFont(*style, corrected))
            font->SetFromPlatformFont(second, kEditorFontOptions);
    }

    FontCache::Entry entry{style->size, style->orientation, style->style, {}, std::move(font)};
    std::memcpy(entry.face, style->font, sizeof(entry.face));
    style->cachedFont = entry.font.get();
    cache.entries.push_back(std::move(entry));
    return style->cachedFont;
}
} // namespace

IBitmapStrip IGraphics::LoadStrip(int id, const char* fileName, int frames)
{
    if (frames < 1)
        frames = 1;
    BitmapCache& cache = Bitmaps();
    RasterIBitmap* bitmap = nullptr;
    {
        FwMutexLock lock(cache.mutex);
        bitmap = cache.Find(id);
    }
    if (!bitmap)
    {
        // The file is opened outside the lock (its pixels are decoded on the first draw);
        // should another editor have stored the id meanwhile, its bitmap wins.
        std::unique_ptr<RasterIBitmap> loaded(LoadPlatformBitmap(id, fileName));
        if (loaded)
        {
            FwMutexLock lock(cache.mutex);
            bitmap = cache.Find(id);
            if (!bitmap)
            {
                bitmap = loaded.get();
                cache.entries.push_back({id, fileName ? fileName : "", std::move(loaded)});
            }
        }
    }
    if (!bitmap)
    {
        missing.push_back(fileName ? fileName : "");
        return IBitmapStrip(nullptr, kPlaceholderSize, kPlaceholderSize * frames, frames);
    }
    return IBitmapStrip(bitmap, bitmap->Width(), bitmap->Height(), frames);
}

bool IGraphics::DrawBitmap(const IBitmapStrip& strip, const IRECT& rect, int frame,
                           const IChannelBlend* blend)
{
    RasterIBitmap* target = drawBitmap.get();
    if (!target)
        return false;
    const IRECT dest = rect.Intersect(drawRECT);
    if (dest.W() <= 0 || dest.H() <= 0)
        return true;
    const float weight = blend ? blend->weight : 1.0f;
    // Asking for the pixels decodes the file on the first draw of any editor of the process.
    if (!strip.bitmap || !strip.bitmap->Bits())
    {
        if (strip.bitmap)
            NoteUndecodable(strip.bitmap);
        DrawPlaceholder(rect, weight);
        return true;
    }
    int offset = 0;
    if (strip.N >= 2 && frame >= 2)
    {
        const int extent = strip.framesAreHorizontal ? strip.W : strip.H;
        offset = static_cast<int>(static_cast<double>(frame - 1) * extent / strip.N + 0.5);
    }
    int srcX = dest.L - rect.L;
    int srcY = dest.T - rect.T;
    if (strip.framesAreHorizontal)
        srcX += offset;
    else
        srcY += offset;
    const int mode = blend ? blend->RasterMode() : kRasterUseSourceAlpha;
    RasterBlit(target, strip.bitmap, dest.L, dest.T, srcX, srcY, dest.W(), dest.H(), weight, mode);
    return true;
}

void IGraphics::NoteUndecodable(const RasterIBitmap* bitmap)
{
    BitmapCache& cache = Bitmaps();
    std::string file;
    {
        FwMutexLock lock(cache.mutex);
        file = cache.FileOf(bitmap);
    }
    if (std::find(missing.begin(), missing.end(), file) == missing.end())
        missing.push_back(file);
}

void IGraphics::DrawPlaceholder(const IRECT& rect, float weight)
{
    RasterIBitmap* target = drawBitmap.get();
    const IRECT clip = rect.Intersect(drawRECT);
    if (!target || clip.W() <= 0)
        return;
    // The lines are walked over the whole box and only their pixels inside the painted area
    // are set, so repainting a part of the box gives the same pixels as painting all of it.
    RasterFillRect(target, clip.L, clip.T, clip.W(), clip.H(), kPlaceholderFill, weight, 0);
    const int l = rect.L, t = rect.T, r = rect.R - 1, b = rect.B - 1;
    const int lines[6][4] = {{l, t, r, t}, {l, b, r, b}, {l, t, l, b},
                             {r, t, r, b}, {l, t, r, b}, {l, b, r, t}};
    for (const auto& line : lines)
    {
        const int dx = line[2] - line[0], dy = line[3] - line[1];
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int s = 0; s <= steps; ++s)
        {
            const int x =
                line[0] + (steps ? static_cast<int>(std::lround(double(dx) * s / steps)) : 0);
            const int y =
                line[1] + (steps ? static_cast<int>(std::lround(double(dy) * s / steps)) : 0);
            if (clip.Contains(x, y))
                RasterFillRect(target, x, y, 1, 1, kPlaceholderLine, weight, 0);
        }
    }
}

bool IGraphics::DrawText(IText* style, const char* str, const IRECT& rect)
{
    IRECT r = rect;
    return DrawOrMeasureText(style, str, &r, false);
}

bool IGraphics::MeasureText(IText* style, const char* str, IRECT* rect)
{
    return DrawOrMeasureText(style, str, rect, true);
}

bool IGraphics::DrawOrMeasureText(IText* style, const char* str, IRECT* rect, bool measure)
{
    if (!str || !*str || !style || !rect)
        return true;
    // Fonts are shared by every editor of the process and render their glyphs on first use
    // into shared scratch memory: one editor draws text at a time.
    FwMutexLock lock(Fonts().mutex);
    RasterIFont* font = FontFor(style);
    if (!font)
        return false;
    font->SetTextColor(style->color.Packed());

    int flags = kRasterTextNoClip;
    if (style->align == IText::kAlignCenter)
        flags |= kRasterTextHCenter;
    else if (style->align == IText::kAlignFar)
        flags |= kRasterTextRight;
    if (style->color.A != 255)
        flags |= kRasterTextUseColorAlpha;

    if (measure)
    {
        RasterRect extent{0, 0, 0, 0};
        font->DrawText(drawBitmap.get(), str, -1, &extent, flags | kRasterTextCalcRect);
        const int w = extent.right - extent.left;
        const int h = extent.bottom - extent.top;
        if (style->align == IText::kAlignCenter)
        {
            const int mid = static_cast<int>((rect->L + rect->R) / 2.0);
            rect->L = mid - w / 2;
            rect->R = rect->L + w;
        }
        else if (style->align == IText::kAlignFar)
        {
            rect->L = rect->R - w;
        }
        else
        {
            rect->R = rect->L + w;
        }
        rect->B = rect->T + h;
        return true;
    }
    if (!drawBitmap)
        return true;
    RasterRect r{rect->L, rect->T, rect->R, rect->B};
    font->DrawText(drawBitmap.get(), str, -1, &r, flags);
    return true;
}
