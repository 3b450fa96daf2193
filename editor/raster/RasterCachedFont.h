// SPDX-License-Identifier: MIT
#pragma once

#include "RasterIFont.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Option bits of `RasterCachedFont::SetFromPlatformFont`.
enum RasterFontOptions
{
    /// Only code points 0-127 exist, all rendered at once; others are not drawn.
    kRasterFontAsciiOnly = 0x4,
    /// The cached font owns the platform font and destroys it.
    kRasterFontOwnsPlatformFont = 0x200,
    /// Accepted with the ownership bit (the editor passes both); it changes nothing here.
    kRasterFontEditorReserved = 0x400
};

/// Draws text from glyphs that the platform renders once, white on black, and that are kept
/// as 8-bit coverage maps: code points 0-127 in a direct table, the others in a sorted list,
/// all maps in one byte buffer. Drawing blends the coverage onto any bitmap in the text colour.
///
/// Main thread only.
class RasterCachedFont : public RasterIFont
{
public:
    RasterCachedFont() = default;
    ~RasterCachedFont() override;
    RasterCachedFont(const RasterCachedFont&) = delete;
    RasterCachedFont& operator=(const RasterCachedFont&) = delete;

    void SetFromPlatformFont(RasterPlatformFont* font, int options) override;
    RasterPixel SetTextColor(RasterPixel color) override;
    RasterPixel SetBkColor(RasterPixel color) override;
    int SetBkMode(int mode) override;
    /// Kept for callers that set it; drawing does not use it.
    int SetEffectValue(int value) override;
    /// Text is blended by its coverage whatever the mode; the mode is kept, the alpha scales
    /// the coverage. With background mode `kRasterBkOpaque` each glyph's advance by the line
    /// height is first filled with the background colour.
    void SetCombineMode(int mode, float alpha) override;
    int DrawText(RasterIBitmap* bitmap, const char* text, int length, RasterRect* rect,
                 int flags) override;
    RasterPixel TextColor() const override { return textColor; }
    RasterPlatformFont* PlatformFont() const override { return font; }
    int LineHeight() const override { return lineHeight; }
    void DrawGlyph(RasterIBitmap* bitmap, int codePoint, int x, int y,
                   const RasterRect* clip) override;

    int CombineMode() const { return combineMode; }
    float Alpha() const { return alpha; }

    /// Advance of a code point in pixels (0 when it has no glyph); renders it if needed.
    int GlyphAdvance(int codePoint);
    /// Code points held in the sorted list of non-ASCII glyphs, and bytes of coverage held.
    size_t ExtendedGlyphCount() const { return extended.size(); }
    size_t CoverageBytes() const { return coverage.size(); }

    /// Fonts taller than this render no glyphs.
    static constexpr int kMaxLineHeight = 1023;
    /// Coverage kept per font; glyphs beyond it are not drawn, so text of any variety cannot
    /// grow the cache without bound.
    static constexpr size_t kMaxCoverageBytes = size_t(32) << 20;

private:
    struct Glyph
    {
        int32_t codePoint = 0;
        int32_t coverageOffset = 0;
        int16_t width = 0; // cell size; 0 marks an absent glyph
        int16_t height = 0;
        int16_t advance = 0;
        int16_t offsetX = 0; // placement of the cell relative to the pen
        int16_t offsetY = 0;
        bool rendered = false;
    };

    Glyph* FindGlyph(int codePoint);
    void BlendGlyph(RasterIBitmap* bitmap, const Glyph& glyph, long long penX, long long penY,
                    const RasterRect& clip, int weight);
    void RenderGlyph(Glyph& glyph);
    void ClearGlyphs();
    void DestroyOwnedFont();
    long long MeasureLines(const char* text, int length, bool singleLine, long long* widest);

    int options = 0;
    RasterPlatformFont* font = nullptr;     // owned when options has kRasterFontOwnsPlatformFont
    RasterPlatform* fontPlatform = nullptr; // the platform current when the font was set
    int lineHeight = 0;
    RasterPixel textColor = 0;
    RasterPixel bkColor = 0xFFFFFFFFu;
    int bkMode = -1;
    int effectValue = 0;
    int combineMode = 0;
    float alpha = 1.0f;
    Glyph ascii[128];
    std::vector<Glyph> extended; // sorted by code point
    std::vector<uint8_t> coverage;
};
