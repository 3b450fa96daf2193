// SPDX-License-Identifier: MIT
// The cached font over a platform whose glyphs are known exactly: glyph cells and margins,
// the direct table and the sorted list, measuring, every flag, clipping and the alpha rules.
#include "RasterCachedFont.h"
#include "FakePlatform.h"
#include "GuardedBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
constexpr RasterPixel kWhite = 0xFFFFFFFFu;
// Opaque black, the background Ink compares against by default.
constexpr RasterPixel kBlack = 0xFF000000u;

// All tests share one installed fake platform, so counters such as draws are read as differences
// from a value taken earlier in the same test.
FakePlatform& Fake()
{
    return InstalledFakePlatform();
}

// Creates a fake platform font of the given height and hands it to a new cached font with the
// options unchanged. The text is white, so full coverage reads as 0xFFFFFFFF.
std::unique_ptr<RasterCachedFont> MakeFont(int lineHeight, int options = 0x600)
{
    RasterPlatformFont* pf =
        Fake().CreateFont(lineHeight, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, "Fake");
    auto font = std::make_unique<RasterCachedFont>();
    font->SetFromPlatformFont(pf, options);
    font->SetTextColor(kWhite);
    return font;
}

// The fake platform's advance for a code point, so the expectations follow whatever widths it
// assigns.
int W(int cp)
{
    return FakePlatform::GlyphWidth(cp);
}

// Bounding box of the pixels that differ from `background`; empty when none do.
RasterRect Ink(const GuardedBitmap& b, RasterPixel background = kBlack)
{
    // Starts from an inverted rectangle (left at the width, right at 0), so with no differing
    // pixel it stays empty by Empty's test and each ink pixel widens it.
    RasterRect r{b.Width(), b.Height(), 0, 0};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.At(x, y) != background)
            {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// A rectangle is empty when either axis has zero or negative extent, which includes the inverted
// rectangle Ink returns for no ink.
bool Empty(const RasterRect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

TEST(RasterCachedFont, AGlyphCellKeepsAMarginForOverhangsAndBlendsItsCoverage)
{
    struct MarginCase
    {
        int lineHeight;
        int margin;
    };
    // The margin is 2 below 16 pixels, then a sixteenth of the line height plus 2.
    const MarginCase cases[] = {{5, 2}, {15, 2}, {16, 3}, {40, 4}, {200, 14}, {1023, 65}};
    // With integer division: 16 / 16 + 2 = 3, 40 / 16 + 2 = 4, 200 / 16 + 2 = 14 and 1023 / 16 + 2
    // = 65.
    for (const MarginCase& c : cases)
    {
        auto font = MakeFont(c.lineHeight);
        EXPECT_EQ(font->LineHeight(), c.lineHeight);
        GuardedBitmap bitmap(40, c.lineHeight + 10, kBlack);
        RasterRect rect{10, 5, 40, c.lineHeight + 10};
        // The call returns the drawn height, here one line. The fake records the left offset at
        // which it drew the glyph into its cell, and that offset must equal the margin.
        EXPECT_EQ(font->DrawText(&bitmap, "A", 1, &rect, kRasterTextNoClip), c.lineHeight);
        EXPECT_EQ(Fake().lastDrawLeft, c.margin) << c.lineHeight;
        EXPECT_TRUE(Fake().whiteText);

        // Full coverage gives the text colour, the half-covered overhang column left of the
        // pen d + (c - d) x w / 256 with w = 128 x 256 / 255.
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
            {
                // The glyph's advance columns from x = 10 are white on every row of the line,
                // column 9 holds the half-covered overhang and all else stays black. With w = 128
                // x 256 / 255 = 128 by truncation, the overhang is 0 + 255 x 128 / 256 = 127.
                const bool line = y >= 5 && y < 5 + c.lineHeight;
                RasterPixel want = kBlack;
                if (line && x >= 10 && x < 10 + W('A'))
                    want = kWhite;
                else if (line && x == 9)
                    want = RasterRGBA(127, 127, 127, 255);
                ASSERT_EQ(bitmap.At(x, y), want)
                    << "line height " << c.lineHeight << " at " << x << "," << y;
            }
    }
}

// 1024 is one past the largest height drawn. The platform is never asked to draw, no pixel changes
// and the advance reads 0.
TEST(RasterCachedFont, FontsTallerThan1023PixelsDrawNoGlyphs)
{
    auto font = MakeFont(1024);
    const int drawsBefore = Fake().draws;
    GuardedBitmap bitmap(20, 20, kBlack);
    RasterRect rect{0, 0, 20, 20};
    font->DrawText(&bitmap, "AB", -1, &rect, kRasterTextNoClip);
    EXPECT_EQ(Fake().draws, drawsBefore);
    EXPECT_TRUE(Empty(Ink(bitmap)));
    EXPECT_EQ(font->GlyphAdvance('A'), 0);
}

TEST(RasterCachedFont, MeasuresTheWidestLineAndTheSumOfLineHeights)
{
    auto font = MakeFont(9);
    struct MeasureCase
    {
        const char* text;
        int flags;
        int width;
        int height;
    };
    // "ABCD\nE\n" counts three lines because the trailing newline starts an empty one. "\r\n" is a
    // single break, and the carriage return adds no width. The single-line flag puts all five
    // glyphs on one line of height 9.
    const MeasureCase cases[] = {
        {"AB", 0, W('A') + W('B'), 9},
        {"AB\nCDE", 0, W('C') + W('D') + W('E'), 18},
        {"ABCD\nE\n", 0, W('A') + W('B') + W('C') + W('D'), 27},
        {"A\r\nB", 0, std::max(W('A'), W('B')), 18},
        {"AB\nCDE", kRasterTextSingleLine, W('A') + W('B') + W('C') + W('D') + W('E'), 9},
        {"", 0, 0, 0},
    };
    for (const MeasureCase& c : cases)
    {
        // A zero-size rectangle at 7,3: measuring keeps left and top and moves right and bottom
        // out by the measured size. Nothing is drawn because the bitmap is null.
        RasterRect rect{7, 3, 7, 3};
        const int height =
            font->DrawText(nullptr, c.text, -1, &rect, kRasterTextCalcRect | c.flags);
        EXPECT_EQ(height, c.height) << c.text;
        EXPECT_EQ(rect.left, 7);
        EXPECT_EQ(rect.right, 7 + c.width) << c.text;
        EXPECT_EQ(rect.bottom, 3 + c.height) << c.text;
    }
    // A length shorter than the string measures only that much.
    RasterRect rect{0, 0, 0, 0};
    // A length of 2 stops after "AB", though the string holds four letters.
    font->DrawText(nullptr, "ABCD", 2, &rect, kRasterTextCalcRect);
    EXPECT_EQ(rect.right, W('A') + W('B'));
}

TEST(RasterCachedFont, AlignmentFlagsPlaceTheTextInTheRectangle)
{
    auto font = MakeFont(8);
    const int tw = W('A') + W('B');
    // The rectangle is 51 wide and 31 tall. Centring uses (51 - tw) / 2 across and (31 - 8) / 2 =
    // 11 down with integer division; right and bottom alignment place the text against 61 and 41.
    const RasterRect rect{10, 10, 61, 41};
    struct AlignCase
    {
        const char* what;
        int flags;
        int left;
        int top;
    };
    const AlignCase cases[] = {
        {"top left", 0, 10, 10},
        {"centred across", kRasterTextHCenter, 10 + (51 - tw) / 2, 10},
        {"right", kRasterTextRight, 61 - tw, 10},
        {"centred down", kRasterTextVCenter, 10, 10 + (31 - 8) / 2},
        {"bottom", kRasterTextBottom, 10, 41 - 8},
        {"bottom right", kRasterTextBottom | kRasterTextRight, 61 - tw, 41 - 8},
        {"centred both ways", kRasterTextHCenter | kRasterTextVCenter, 10 + (51 - tw) / 2,
         10 + (31 - 8) / 2},
    };
    for (const AlignCase& c : cases)
    {
        GuardedBitmap bitmap(80, 60, kBlack);
        RasterRect r = rect;
        font->DrawText(&bitmap, "AB", -1, &r, c.flags | kRasterTextNoClip);
        // The fully covered pixels span exactly the advances; the overhang adds one column left.
        const RasterRect ink = Ink(bitmap);
        // The overhang column at left - 1 is partly covered, so the ink starts one column before
        // the pen; the pixel at the pen's top-left is full white.
        EXPECT_EQ(ink.left, c.left - 1) << c.what;
        EXPECT_EQ(ink.right, c.left + tw) << c.what;
        EXPECT_EQ(ink.top, c.top) << c.what;
        EXPECT_EQ(ink.bottom, c.top + 8) << c.what;
        EXPECT_EQ(bitmap.At(c.left, c.top), kWhite) << c.what;
    }
}

TEST(RasterCachedFont, TextIsClippedToTheRectangleUnlessToldOtherwise)
{
    auto font = MakeFont(10);
    GuardedBitmap clipped(60, 30, kBlack), unclipped(60, 30, kBlack);
    RasterRect rect{20, 5, 30, 10}, same = rect;
    // The 10x5 rectangle is smaller than one 10-pixel line, so the clipped ink must fit inside it.
    // Unclipped, the two lines reach y = 25, the eight letters pass x = 30 and the overhang sits
    // at x = 19.
    font->DrawText(&clipped, "ABCDEFGH\nIJ", -1, &rect, 0);
    font->DrawText(&unclipped, "ABCDEFGH\nIJ", -1, &same, kRasterTextNoClip);
    const RasterRect in = Ink(clipped), out = Ink(unclipped);
    EXPECT_GE(in.left, 20);
    EXPECT_LE(in.right, 30);
    EXPECT_GE(in.top, 5);
    EXPECT_LE(in.bottom, 10);
    EXPECT_FALSE(Empty(in));
    EXPECT_EQ(out.left, 19);
    EXPECT_EQ(out.bottom, 25);
    EXPECT_GT(out.right, 30);
}

TEST(RasterCachedFont, NothingIsEverWrittenOutsideTheBitmap)
{
    auto font = MakeFont(12);
    std::string longText;
    // 5000 bytes: letters at odd positions, and at even positions 'x' or, when the position is
    // divisible by 97, a newline, giving many lines of varied length.
    for (int i = 0; i < 5000; ++i)
        longText += static_cast<char>(i % 2 ? 'A' + i % 26 : (i % 97 == 0 ? '\n' : 'x'));
    // Appends multi-byte and malformed UTF-8 sequences, so decoding runs up to the very end of the
    // buffer.
    longText += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB8\xFF\xC0\xAF";
    // The rectangles lie partly or wholly outside the bitmap: the full int range, one near
    // INT_MAX, an inverted one, a 1x1 one and one entirely to the left.
    const RasterRect rects[] = {{-50, -50, 500, 500},
                                {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647},
                                {2147483000, 2147483000, 2147483647, 2147483647},
                                {30, 30, 10, 10},
                                {5, 5, 6, 6},
                                {-100, 3, -10, 20}};
    const int flagSets[] = {0, kRasterTextNoClip,
                            kRasterTextHCenter | kRasterTextVCenter | kRasterTextNoClip,
                            kRasterTextRight | kRasterTextBottom | kRasterTextNoClip,
                            kRasterTextSingleLine | kRasterTextNoClip};
    for (const RasterRect& rect : rects)
        for (int flags : flagSets)
        {
            GuardedBitmap bitmap(37, 23, kBlack);
            RasterRect r = rect;
            // The explicit length includes the trailing bytes. Only the guards are asserted, since
            // the ink depends on placement.
            font->DrawText(&bitmap, longText.c_str(), static_cast<int>(longText.size()), &r, flags);
            ASSERT_TRUE(bitmap.GuardsIntact())
                << rect.left << "," << rect.top << " flags " << flags;
        }
}

TEST(RasterCachedFont, AlphaScalesTheTextAndZeroDrawsNothing)
{
    auto font = MakeFont(6);
    struct AlphaCase
    {
        const char* what;
        RasterPixel color;
        float fontAlpha;
        int flags;
        int expectedRed; // of a fully covered pixel over black
    };
    const AlphaCase cases[] = {
        {"opaque colour", RasterRGBA(200, 0, 0, 255), 1.0f, kRasterTextUseColorAlpha, 200},
        {"colour alpha ignored without the flag", RasterRGBA(200, 0, 0, 0), 1.0f, 0, 200},
        {"colour alpha 0 with the flag", RasterRGBA(200, 0, 0, 0), 1.0f, kRasterTextUseColorAlpha,
         0},
        {"font alpha 0", RasterRGBA(200, 0, 0, 255), 0.0f, 0, 0},
        // Weight 128: 0 + 200 x 128 / 256.
        {"font alpha a half", RasterRGBA(200, 0, 0, 255), 0.5f, 0, 100},
        // 0.5 x 255 / 255: weight 128 again.
        {"colour alpha 255 and font alpha a half", RasterRGBA(200, 0, 0, 255), 0.5f,
         kRasterTextUseColorAlpha, 100},
    };
    for (const AlphaCase& c : cases)
    {
        // The font alpha is set through the combine mode with mode 0; the flag decides whether the
        // colour's own alpha also scales the weight. For example, colour alpha 0 with the flag
        // gives weight 0.
        font->SetCombineMode(0, c.fontAlpha);
        font->SetTextColor(c.color);
        GuardedBitmap bitmap(20, 10, RasterRGBA(0, 0, 0, 255));
        RasterRect rect{2, 2, 20, 10};
        font->DrawText(&bitmap, "A", -1, &rect, c.flags);
        EXPECT_EQ(RasterRed(bitmap.At(2, 2)), c.expectedRed) << c.what;
        // At weight zero no pixel anywhere may change, not even the overhang column.
        if (c.expectedRed == 0)
        {
            EXPECT_TRUE(Empty(Ink(bitmap, RasterRGBA(0, 0, 0, 255)))) << c.what;
        }
    }
}

TEST(RasterCachedFont, CodePointsBeyondAsciiGoToASortedListRenderedOnce)
{
    auto font = MakeFont(7, 0x600);
    GuardedBitmap bitmap(80, 10, kBlack);
    RasterRect rect{0, 0, 80, 10};
    // Counted from here, so the 'a' is drawn on first use like the rest.
    const int before = Fake().draws;
    // U+20AC, U+00E9, U+00FC, U+20AC again, "a"; the platform sees each glyph once.
    font->DrawText(&bitmap,
                   "\xE2\x82\xAC\xC3\xA9\xC3\xBC\xE2\x82\xAC"
                   "a",
                   -1, &rect, 0);
    // Four distinct glyphs reach the platform: the euro sign once though it appears twice, the
    // e-acute, the u-umlaut and 'a'. The three above ASCII are kept in the list.
    EXPECT_EQ(Fake().draws - before, 4);
    EXPECT_EQ(font->ExtendedGlyphCount(), 3u);
    // The same two glyphs in reverse order are both found in the list, so nothing new is drawn.
    font->DrawText(&bitmap, "\xC3\xBC\xC3\xA9", -1, &rect, 0);
    EXPECT_EQ(Fake().draws - before, 4);
    EXPECT_EQ(font->GlyphAdvance(0x20AC), W(0x20AC));
    EXPECT_EQ(font->GlyphAdvance(0xE9), W(0xE9));

    // Malformed bytes read as U+FFFD each, so they still advance.
    RasterRect m{0, 0, 0, 0};
    font->DrawText(nullptr, "\xC3", 1, &m, kRasterTextCalcRect);
    EXPECT_EQ(m.right, W(0xFFFD));
    // This call again measures from m's left edge of 0, so the result is two replacement advances,
    // not an addition to the first measurement.
    font->DrawText(nullptr, "\xF0\x9F", 2, &m, kRasterTextCalcRect);
    EXPECT_EQ(m.right, 2 * W(0xFFFD));
}

TEST(RasterCachedFont, TheAsciiOnlyOptionRendersTheTableAtOnceAndNothingElse)
{
    const int before = Fake().draws;
    auto font = MakeFont(5, 0x4);
    // With these options all 128 ASCII glyphs are rendered when the font is set. The e-acute then
    // draws nothing, has advance 0 and adds no list entry.
    EXPECT_EQ(Fake().draws - before, 128);
    GuardedBitmap bitmap(30, 10, kBlack);
    RasterRect rect{0, 0, 30, 10};
    font->DrawText(&bitmap, "\xC3\xA9", -1, &rect, 0);
    EXPECT_EQ(Fake().draws - before, 128);
    EXPECT_TRUE(Empty(Ink(bitmap)));
    EXPECT_EQ(font->GlyphAdvance(0xE9), 0);
    EXPECT_EQ(font->ExtendedGlyphCount(), 0u);
}

// Setting the same platform font twice keeps it, and replacing it destroys the previous one.
TEST(RasterCachedFont, AnOwnedPlatformFontIsDestroyedWithTheFontOrWhenReplaced)
{
    RasterPlatformFont* first =
        Fake().CreateFont(8, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, "Fake");
    RasterPlatformFont* second =
        Fake().CreateFont(9, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, "Fake");
    RasterPlatformFont* borrowed =
        Fake().CreateFont(9, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, "Fake");
    {
        RasterCachedFont font;
        font.SetFromPlatformFont(first, 0x600);
        font.SetFromPlatformFont(first, 0x600);
        EXPECT_FALSE(FakePlatform::Destroyed(first));
        font.SetFromPlatformFont(second, 0x600);
        EXPECT_TRUE(FakePlatform::Destroyed(first));
        EXPECT_EQ(font.PlatformFont(), second);
        EXPECT_EQ(font.LineHeight(), 9);
        // Replacing destroys second, which was set with the owning options, even though the new
        // font is set with options 0. The cached font's destructor then leaves borrowed alive.
        font.SetFromPlatformFont(borrowed, 0);
        EXPECT_TRUE(FakePlatform::Destroyed(second));
    }
    EXPECT_FALSE(FakePlatform::Destroyed(borrowed));
}

// A freshly constructed font has text colour 0, background 0xFFFFFFFF, background mode -1, effect
// 0 and alpha 1.
TEST(RasterCachedFont, SettersReturnThePreviousValues)
{
    RasterCachedFont font;
    EXPECT_EQ(font.TextColor(), 0u);
    EXPECT_EQ(font.SetTextColor(5), 0u);
    EXPECT_EQ(font.SetTextColor(6), 5u);
    EXPECT_EQ(font.SetBkColor(7), 0xFFFFFFFFu);
    EXPECT_EQ(font.SetBkMode(kRasterBkOpaque), -1);
    EXPECT_EQ(font.SetEffectValue(3), 0);
    EXPECT_EQ(font.SetEffectValue(4), 3);
    EXPECT_EQ(font.Alpha(), 1.0f);
    font.SetCombineMode(0x10000, 0.25f);
    EXPECT_EQ(font.CombineMode(), 0x10000);
    EXPECT_EQ(font.Alpha(), 0.25f);
}

TEST(RasterCachedFont, AnOpaqueBackgroundFillsEachGlyphsAdvanceBeneathTheText)
{
    auto font = MakeFont(6);
    font->SetBkColor(RasterRGBA(0, 0, 255, 255));
    font->SetCombineMode(0, 0.5f);
    for (int mode : {static_cast<int>(kRasterBkOpaque), static_cast<int>(kRasterBkTransparent)})
    {
        font->SetBkMode(mode);
        GuardedBitmap bitmap(30, 12, kBlack);
        RasterRect rect{4, 3, 30, 12};
        font->DrawText(&bitmap, "A", -1, &rect, kRasterTextNoClip);
        // Half-weight white over the blue cell (or over black), and the overhang left of the
        // cell over black either way: 255 x 64 / 256 with w = 128 x 128 / 255.
        const int blue = mode == kRasterBkOpaque ? 255 : 127;
        // At weight 128, red and green are 0 + 255 x 128 / 256 = 127. Blue stays 255 over the
        // opaque blue cell and becomes 127 over black.
        EXPECT_EQ(bitmap.At(4, 3), RasterRGBA(127, 127, blue, 255)) << mode;
        EXPECT_EQ(bitmap.At(4 + W('A') - 1, 8), RasterRGBA(127, 127, blue, 255)) << mode;
        EXPECT_EQ(bitmap.At(3, 3), RasterRGBA(63, 63, 63, 255)) << mode;
        // One column past the advance and one row below the six-row line stay black, so the
        // background covers exactly advance by line height; the last covered pixel is at column 4
        // + W - 1, row 8.
        EXPECT_EQ(bitmap.At(4 + W('A'), 3), kBlack) << mode;
        EXPECT_EQ(bitmap.At(4, 9), kBlack) << mode;
    }
}
} // namespace
