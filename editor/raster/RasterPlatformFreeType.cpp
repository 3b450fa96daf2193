// SPDX-License-Identifier: MIT
#include "RasterPlatformFreeType.h"

#include "RasterContextState.h"
#include "RasterIBitmap.h"
#include "RasterUtf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

// This platform's context: the shared text state of RasterContextState plus a row-major pixel
// vector whose span equals the width.
struct RasterContext : RasterContextState
{
    // width * height pixels, zeroed at creation; DrawText and DrawSlot index it as y * width + x.
    std::vector<RasterPixel> pixels;
};

// A FreeType face with pixel metrics and style choices fixed at creation; DestroyFont releases the
// face.
struct RasterPlatformFont
{
    FT_Face face = nullptr;
    std::string file;
    int ascender = 0; // pixels above the baseline
    // Ascender plus descender in whole pixels, each rounded up; also the step from one text line
    // to the next.
    int lineHeight = 0;
    // Set when bold or italic was asked for but the loaded face lacks it; RenderGlyph then
    // emboldens or slants each glyph.
    bool synthBold = false;
    bool synthItalic = false;
    // False only for kRasterQualityNonAntialiased, which selects 1-bit rendering in RenderGlyph.
    bool antialiased = true;
    int escapement = 0; // tenths of degrees, kept but not drawn
};

namespace
{
// Pixel size used when the requested one falls outside kMinSize to kMaxSize.
constexpr int kDefaultSize = 10;
constexpr int kMinSize = 2;
constexpr int kMaxSize = 8192;
// Weights of 700 and up ask fontconfig for a bold face.
constexpr int kBoldWeight = 700;

// What fontconfig answered for one face name and style.
struct FaceMatch
{
    // Font file path and the face index inside it (0 unless fontconfig reports one), as
    // FT_New_Face takes them.
    std::string file;
    int index = 0;
};

// The FreeType library, the fontconfig configuration and the face-name cache, shared by every
// editor instance in the process and never freed; font creation and destruction hold the
// mutex.
struct FontEngine
{
    std::mutex mutex;
    FT_Library library = nullptr;
    // The editor's own: the process's current configuration belongs to whoever else uses
    // fontconfig (a host's toolkit, when the editor runs in a plugin host).
    FcConfig* config = nullptr;
    // Keyed by face name, a newline, then a bold and an italic digit; only successful matches are
    // stored, so a failed name is looked up again next time.
    std::map<std::string, FaceMatch> matches;
};

FontEngine& Engine()
{
    // Made once on first use and never deleted; the atexit handler registered inside releases only
    // the configuration.
    static FontEngine* engine = [] {
        // The configuration goes when the process ends (or the module holding this code is
        // unloaded), so that leak checkers see a clean exit; nothing here runs after that.
        // fontconfig itself is never ended here: a host may still be using it.
        std::atexit([] {
            // By the time the handler runs the static is set, so this returns the same engine
            // rather than making another.
            FontEngine& e = Engine();
            std::lock_guard<std::mutex> lock(e.mutex);
            if (e.config)
                FcConfigDestroy(e.config);
            e.config = nullptr;
        });
        return new FontEngine;
    }();
    return *engine;
}

// Asks fontconfig for the best scalable face for a family, weight and slant; a null or empty name
// adds no family, leaving the choice to the configuration's defaults. Fails only when fontconfig
// returns no match or no file.
bool MatchFace(FcConfig* config, const char* faceName, bool bold, bool italic, FaceMatch* out)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    if (faceName && *faceName)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration substitutions and default values have to be applied before FcFontMatch, as
    // fontconfig requires.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok)
    {
        out->file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &out->index) != FcResultMatch)
            out->index = 0;
    }
    FcPatternDestroy(match);
    return ok;
}

// Moves every byte of the pixel, alpha included, toward color by coverage/255: a channel at 0
// going to 255 with coverage 128 becomes 128. Coverage 0 leaves the pixel, 255 or more replaces
// it.
void BlendCoverage(RasterPixel* d, RasterPixel color, int coverage)
{
    if (coverage <= 0)
        return;
    if (coverage >= 255)
    {
        *d = color;
        return;
    }
    RasterPixel out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int dc = static_cast<int>((*d >> shift) & 0xFF);
        const int cc = static_cast<int>((color >> shift) & 0xFF);
        out |= static_cast<RasterPixel>(dc + (cc - dc) * coverage / 255) << shift;
    }
    *d = out;
}

bool IsControl(int cp)
{
    // C0 controls, DEL and the C1 range up to 0x9F; any negative value counts as well.
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

// Loads and renders one glyph into the face's slot; false when it has nothing to draw.
bool RenderGlyph(RasterPlatformFont* font, int codePoint)
{
    FT_Face face = font->face;
    // An unmapped code point gives index 0, so FreeType's missing-glyph shape is drawn.
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(codePoint));
    const FT_Int32 target = font->antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    // FT_LOAD_NO_BITMAP loads the outline even where the face has embedded bitmaps, which the
    // oblique and embolden calls below work on.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | target) != 0)
        return false;
    if (font->synthItalic)
        FT_GlyphSlot_Oblique(face->glyph);
    if (font->synthBold)
        FT_GlyphSlot_Embolden(face->glyph);
    return FT_Render_Glyph(face->glyph,
                           font->antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
}

// Draws the rendered glyph of the slot with its origin at (originX, baseline), within clip.
void DrawSlot(RasterContext* context, FT_GlyphSlot slot, long long originX, long long baseline,
              const RasterRect& clip)
{
    // bitmap_left and bitmap_top place the glyph bitmap relative to the origin, with top measured
    // upward from the baseline.
    const FT_Bitmap& bm = slot->bitmap;
    const long long left = originX + slot->bitmap_left;
    const long long top = baseline - slot->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row)
    {
        const long long y = top + row;
        // clip lies inside the context, so rows and columns that pass these tests index pixels
        // within bounds.
        if (y < clip.top || y >= clip.bottom)
            continue;
        const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
        RasterPixel* dst = &context->pixels[static_cast<size_t>(y) * context->width];
        for (unsigned col = 0; col < bm.width; ++col)
        {
            const long long x = left + col;
            if (x < clip.left || x >= clip.right)
                continue;
            // Mono bitmaps pack 8 pixels per byte, most significant bit first: column 10 reads bit
            // 5 of byte 1, giving coverage 0 or 255.
            const int coverage = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                     ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                     : src[col];
            BlendCoverage(&dst[x], context->textColor, coverage);
        }
    }
}
} // namespace

RasterContext* RasterPlatformFreeType::CreateContext(int width, int height)
{
    // Dividing the limit keeps width * height * 4 within kRasterMaxBitmapBytes without
    // overflowing.
    if (width < 1 || height < 1 || width > kRasterMaxBitmapBytes / 4 / height)
        return nullptr;
    // Allocation failures come back as null, not exceptions: nothrow new here, and the catch below
    // for the vector.
    auto* context = new (std::nothrow) RasterContext;
    if (!context)
        return nullptr;
    try
    {
        context->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    catch (const std::exception&)
    {
        delete context;
        return nullptr;
    }
    context->width = width;
    context->height = height;
    return context;
}

void RasterPlatformFreeType::DestroyContext(RasterContext* context)
{
    delete context;
}

RasterPixel* RasterPlatformFreeType::ContextBits(RasterContext* context)
{
    return context ? context->pixels.data() : nullptr;
}

RasterPlatformFont* RasterPlatformFreeType::CreateFont(int height, int width, int escapement, int,
                                                       int weight, bool italic, bool, bool, int,
                                                       int, int, int quality, int,
                                                       const char* faceName)
{
    // Height -12 gives 12; height 0 with width 8 gives 8; heights of 1 or 9000, or both arguments
    // 0, fall back to 10.
    long long size = height != 0 ? std::llabs(static_cast<long long>(height))
                                 : std::llabs(static_cast<long long>(width));
    if (size < kMinSize || size > kMaxSize)
        size = kDefaultSize;
    const bool bold = weight >= kBoldWeight;
    const std::string name = faceName ? std::string(faceName) : std::string();
    // A bold upright Tahoma gives Tahoma, a newline, then 10; the newline keeps names apart from
    // the style digits.
    const std::string key = name + (bold ? "\n1" : "\n0") + (italic ? "1" : "0");

    FontEngine& engine = Engine();
    std::lock_guard<std::mutex> lock(engine.mutex);
    // The library and configuration are made lazily under the lock; a failed start leaves them
    // null so the next call tries again.
    if (!engine.library && FT_Init_FreeType(&engine.library) != 0)
    {
        engine.library = nullptr;
        return nullptr;
    }
    if (!engine.config && !(engine.config = FcInitLoadConfigAndFonts()))
        return nullptr;
    auto found = engine.matches.find(key);
    if (found == engine.matches.end())
    {
        FaceMatch match;
        if (!MatchFace(engine.config, name.c_str(), bold, italic, &match))
            return nullptr;
        found = engine.matches.emplace(key, match).first;
    }
    const FaceMatch& match = found->second;

    FT_Face face = nullptr;
    // Each font opens its own face from the matched file, so fonts made from one file are released
    // independently.
    if (FT_New_Face(engine.library, match.file.c_str(), match.index, &face) != 0)
        return nullptr;
    // A width of 0 lets FreeType use the height for both.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0)
    {
        FT_Done_Face(face);
        return nullptr;
    }
    auto* font = new RasterPlatformFont;
    font->face = face;
    font->file = match.file;
    // Metrics are 26.6 fixed point; adding 63 and shifting by 6 rounds up: ascender 700 gives 11
    // and descender -200 gives 4, so lineHeight is 15.
    font->ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    font->lineHeight =
        font->ascender + static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    // The match reports the style asked for, not the face's own, so the face tells what it is.
    font->synthBold = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    font->synthItalic = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    font->antialiased = quality != kRasterQualityNonAntialiased;
    font->escapement = escapement;
    return font;
}

void RasterPlatformFreeType::DestroyFont(RasterPlatformFont* font)
{
    if (!font)
        return;
    FontEngine& engine = Engine();
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        // Released under the mutex because creating and releasing faces share the one FT_Library.
        FT_Done_Face(font->face);
    }
    delete font;
}

RasterPlatformFont* RasterPlatformFreeType::SelectFont(RasterContext* context,
                                                       RasterPlatformFont* font)
{
    if (!context)
        return nullptr;
    // The context only records the pointer; the font stays with the caller and must outlive its
    // selection, since DrawText reads it.
    RasterPlatformFont* previous = context->font;
    context->font = font;
    return previous;
}

int RasterPlatformFreeType::TextLineHeight(RasterContext* context)
{
    return context && context->font ? context->font->lineHeight : 0;
}

void RasterPlatformFreeType::SetTextColor(RasterContext* context, RasterPixel color)
{
    if (context)
        context->textColor = color;
}

void RasterPlatformFreeType::SetBkMode(RasterContext* context, int mode)
{
    if (context)
        context->bkMode = mode;
}

void RasterPlatformFreeType::SetBkColor(RasterContext* context, RasterPixel color)
{
    if (context)
        context->bkColor = color;
}

int RasterPlatformFreeType::DrawText(RasterContext* context, const char* text, int length,
                                     RasterRect* rect, int flags)
{
    if (!context || !context->font || !text || !rect)
        return 0;
    RasterPlatformFont* font = context->font;
    // A negative length means NUL-terminated; a length of 0 draws nothing and returns height 0.
    const size_t bytes = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + bytes;
    const bool draw = (flags & kRasterTextCalcRect) == 0;
    const bool singleLine = (flags & kRasterTextSingleLine) != 0;

    // Intersection of the rectangle and the context; when it is empty the drawing loops below do
    // nothing.
    RasterRect clip;
    clip.left = std::max(rect->left, 0);
    clip.top = std::max(rect->top, 0);
    clip.right = std::min(rect->right, context->width);
    clip.bottom = std::min(rect->bottom, context->height);

    long long widest = 0, pen = 0; // pen in 1/64 pixel from the rectangle's left
    // Empty text has no lines, so calculating gives a zero-size rectangle at its top-left.
    long long lines = bytes > 0 ? 1 : 0;
    while (p < end)
    {
        const int cp = RasterNextCodePoint(&p, end);
        // Carriage returns are dropped without advancing, so CR LF ends a line once.
        if (cp == '\r')
            continue;
        // In single-line mode a line feed goes on to IsControl and is skipped like any other
        // control.
        if (cp == '\n' && !singleLine)
        {
            widest = std::max(widest, (pen + 32) >> 6);
            pen = 0;
            ++lines;
            continue;
        }
        // Controls and glyphs that fail to render add no advance.
        if (IsControl(cp) || !RenderGlyph(font, cp))
            continue;
        FT_GlyphSlot slot = font->face->glyph;
        // Adding 32 before shifting rounds to the nearest pixel: a pen of 300 (4.69 px) starts the
        // glyph 5 pixels right of rect->left.
        const long long x = rect->left + ((pen + 32) >> 6);
        const long long lineTop = rect->top + (lines - 1) * font->lineHeight;
        // The advance is in 26.6 units, the same scale as pen.
        pen += slot->advance.x;
        if (!draw)
            continue;
        // The opaque background covers the glyph's cell, from its pen position to the next and
        // over the full line height, before the glyph blends over it.
        if (context->bkMode == kRasterBkOpaque)
        {
            const long long right = rect->left + ((pen + 32) >> 6);
            for (long long y = std::max<long long>(lineTop, clip.top);
                 y < std::min<long long>(lineTop + font->lineHeight, clip.bottom); ++y)
                for (long long xx = std::max<long long>(x, clip.left);
                     xx < std::min<long long>(right, clip.right); ++xx)
                    context->pixels[static_cast<size_t>(y) * context->width + xx] =
                        context->bkColor;
        }
        // The baseline sits ascender pixels below the line's top.
        DrawSlot(context, slot, x, lineTop + font->ascender, clip);
    }
    // The last line counts toward the widest too; two lines at lineHeight 15 make a height of 30.
    widest = std::max(widest, (pen + 32) >> 6);
    const long long height = lines * font->lineHeight;
    if (!draw)
    {
        // The extent saturates at INT_MAX instead of overflowing int.
        rect->right = static_cast<int>(std::min<long long>(rect->left + widest, 0x7FFFFFFF));
        rect->bottom = static_cast<int>(std::min<long long>(rect->top + height, 0x7FFFFFFF));
    }
    return static_cast<int>(std::min<long long>(height, 0x7FFFFFFF));
}

std::string RasterPlatformFreeType::FontFile(const RasterPlatformFont* font)
{
    return font ? font->file : std::string();
}

bool RasterPlatformFreeType::IsSyntheticBold(const RasterPlatformFont* font)
{
    return font && font->synthBold;
}

bool RasterPlatformFreeType::IsSyntheticItalic(const RasterPlatformFont* font)
{
    return font && font->synthItalic;
}

RasterPlatform* RasterBuiltInPlatform()
{
    // A function-local static, so concurrent first calls still create a single instance.
    static RasterPlatformFreeType* platform = new RasterPlatformFreeType;
    return platform;
}
