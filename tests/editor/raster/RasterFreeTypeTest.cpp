// SPDX-License-Identifier: MIT
// The Linux platform: the editor's face names resolve through fontconfig to installed faces,
// bold and italic change the drawing, quality chooses antialiasing, and the cached font draws
// real glyphs inside the bitmap only. fontconfig stays usable for the rest of the process.
#include "GuardedBitmap.h"
#include "RasterCachedFont.h"
#include "RasterPlatformFreeType.h"
#include "RasterSysBitmap.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
constexpr RasterPixel kWhite = 0xFFFFFFFFu;
constexpr RasterPixel kBlack = 0xFF000000u;

// The parameters the tests vary; by default 12 pixels, weight 400, upright, default quality, face
// "Tahoma".
struct Style
{
    int height = 12;
    int weight = 400;
    bool italic = false;
    int quality = kRasterQualityDefault;
    const char* face = "Tahoma";
};

// Passes the style to the current platform's CreateFont, with every other argument zero or false.
RasterPlatformFont* Create(const Style& s)
{
    return RasterGetPlatform()->CreateFont(s.height, 0, 0, 0, s.weight, s.italic, false, false, 0,
                                           0, 0, s.quality, 0, s.face);
}

// Returns nullptr when the platform cannot create the font. Otherwise the cached font is given the
// owning flag, so releasing the returned pointer releases both fonts.
std::unique_ptr<RasterCachedFont> Cached(const Style& s)
{
    RasterPlatformFont* pf = Create(s);
    if (!pf)
        return nullptr;
    auto font = std::make_unique<RasterCachedFont>();
    font->SetFromPlatformFont(pf, kRasterFontOwnsPlatformFont | kRasterFontEditorReserved);
    font->SetTextColor(kWhite);
    return font;
}

// White text drawn through the platform into a black system bitmap.
struct Rendering
{
    // The 120x40 system bitmap the text was drawn into, kept so the lean test can measure it
    // afterwards.
    std::unique_ptr<RasterSysBitmap> bitmap;
    long long ink = 0; // sum of the green channel
    // The distinct green values seen, which tell antialiased rendering from two-level rendering.
    std::set<int> levels;
};

// Draws white text at 4,4 with a transparent background through the platform itself rather than
// the cached font. The font is deselected before it is destroyed, so the context is never left
// holding a destroyed font.
Rendering Render(const Style& s, const char* text)
{
    Rendering r;
    r.bitmap = std::make_unique<RasterSysBitmap>(120, 40);
    RasterPlatform* platform = RasterGetPlatform();
    RasterContext* context = r.bitmap->Context();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            RasterRow(*r.bitmap, y)[x] = kBlack;
    RasterPlatformFont* font = Create(s);
    platform->SelectFont(context, font);
    platform->SetTextColor(context, kWhite);
    platform->SetBkMode(context, kRasterBkTransparent);
    RasterRect rect{4, 4, 120, 40};
    platform->DrawText(context, text, -1, &rect, 0);
    platform->SelectFont(context, nullptr);
    platform->DestroyFont(font);
    // Green serves as the coverage measure, summed over the whole bitmap, not just the text
    // rectangle.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const int g = RasterGreen(RasterRow(*r.bitmap, y)[x]);
            r.ink += g;
            r.levels.insert(g);
        }
    return r;
}

// Mean column of the ink in a band of rows.
double InkCentre(const RasterIBitmap& b, int top, int bottom)
{
    // Green-weighted mean x over rows top to bottom - 1; -1 when the band has no ink.
    double sum = 0, weighted = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < b.Width(); ++x)
        {
            const int g = RasterGreen(RasterRow(b, y)[x]);
            sum += g;
            weighted += g * x;
        }
    return sum > 0 ? weighted / sum : -1;
}

TEST(RasterPlatformFreeType, TheEditorsFaceNamesResolveToInstalledFaces)
{
    // An invented name and the empty string must still resolve to a readable file, like real
    // names. All must give a line height between 12 and 24 for the requested 12 pixels.
    const char* faces[] = {"Tahoma", "Monaco", "DejaVu Sans", "No Such Face At All", ""};
    for (const char* face : faces)
    {
        Style s;
        s.face = face;
        RasterPlatformFont* font = Create(s);
        ASSERT_NE(font, nullptr) << face;
        const std::string file = RasterPlatformFreeType::FontFile(font);
        EXPECT_EQ(access(file.c_str(), R_OK), 0) << face << ": " << file;

        RasterSysBitmap scratch(8, 8);
        RasterPlatform* platform = RasterGetPlatform();
        platform->SelectFont(scratch.Context(), font);
        const int lineHeight = platform->TextLineHeight(scratch.Context());
        EXPECT_GE(lineHeight, 12) << face;
        EXPECT_LE(lineHeight, 24) << face;
        platform->SelectFont(scratch.Context(), nullptr);
        platform->DestroyFont(font);
    }
}

// Heights -10, 1 and 9000 must give the same line height as 10, while 40 must give more than twice
// it. Out-of-range sizes are therefore replaced by 10, not clamped; clamping 9000 would give 8192.
TEST(RasterPlatformFreeType, SizesOutsideTwoTo8192PixelsBecomeTen)
{
    auto lineHeightOf = [](int height) {
        Style s;
        s.height = height;
        auto font = Cached(s);
        return font ? font->LineHeight() : -1;
    };
    const int ten = lineHeightOf(10);
    EXPECT_GT(ten, 0);
    EXPECT_EQ(lineHeightOf(-10), ten);
    EXPECT_EQ(lineHeightOf(1), ten);
    EXPECT_EQ(lineHeightOf(9000), ten);
    EXPECT_GT(lineHeightOf(40), 2 * ten);
}

TEST(RasterPlatformFreeType, BoldAddsInkAndItalicLeansTheGlyphsRight)
{
    // The second face has no bold or italic where it is installed, so both are synthesized;
    // where it is not, fontconfig falls back to a face that may have them.
    for (const char* face : {"Tahoma", "DejaVu Math TeX Gyre"})
    {
        Style regular;
        regular.height = 24;
        regular.face = face;
        Style bold = regular;
        bold.weight = 700;
        Style italic = regular;
        italic.italic = true;

        const Rendering r = Render(regular, "lI|");
        const Rendering b = Render(bold, "lI|");
        const Rendering i = Render(italic, "lI|");
        // Bold must give more than a quarter more ink than regular.
        EXPECT_GT(b.ink, r.ink * 5 / 4) << face;

        // Upright strokes have their top and bottom ink in the same columns; italic ones lean.
        const double uprightLean = InkCentre(*r.bitmap, 6, 12) - InkCentre(*r.bitmap, 18, 24);
        const double italicLean = InkCentre(*i.bitmap, 6, 12) - InkCentre(*i.bitmap, 18, 24);
        // The text starts at y = 4 with height 24, so rows 6..11 and 18..23 sample the upper and
        // lower parts of the strokes; a positive difference means the top lies right of the
        // bottom.
        EXPECT_LT(std::fabs(uprightLean), 0.5) << face;
        EXPECT_GT(italicLean, 1.0) << face;
    }
}

TEST(RasterPlatformFreeType, StylesAFaceLacksAreSynthesized)
{
    Style bold;
    bold.weight = 700;
    Style italic;
    italic.italic = true;
    for (const Style& s : {bold, italic})
    {
        RasterPlatformFont* font = Create(s);
        ASSERT_NE(font, nullptr);
        const std::string file = RasterPlatformFreeType::FontFile(font);
        // A face file named for the style needs no synthesis; any other file does.
        const bool styledFile = file.find(s.italic ? "Oblique" : "Bold") != std::string::npos ||
                                file.find(s.italic ? "Italic" : "Bold") != std::string::npos;
        // A file name containing Bold, or Italic or Oblique, counts as a styled face. Any other
        // file must be marked synthetic for the requested style.
        EXPECT_EQ(s.italic ? RasterPlatformFreeType::IsSyntheticItalic(font)
                           : RasterPlatformFreeType::IsSyntheticBold(font),
                  !styledFile)
            << file;
        RasterGetPlatform()->DestroyFont(font);
    }
}

TEST(RasterPlatformFreeType, QualityChoosesAntialiasedOrTwoLevelGlyphs)
{
    Style smooth;
    smooth.quality = kRasterQualityAntialiased;
    Style sharp;
    sharp.quality = kRasterQualityNonAntialiased;
    const Rendering a = Render(smooth, "Sub 0.25 dB");
    const Rendering n = Render(sharp, "Sub 0.25 dB");
    // Antialiasing gives more than ten grey levels, and non-antialiased rendering gives only 0 and
    // 255. The default quality's total ink must equal the antialiased total exactly.
    EXPECT_GT(a.levels.size(), 10u);
    EXPECT_EQ(n.levels, (std::set<int>{0, 255}));
    const Rendering d = Render(Style(), "Sub 0.25 dB");
    EXPECT_EQ(d.ink, a.ink);
}

TEST(RasterPlatformFreeType, MeasuringGivesTheAdvancesAndTheLineHeights)
{
    RasterSysBitmap scratch(8, 8);
    RasterPlatform* platform = RasterGetPlatform();
    RasterPlatformFont* font = Create(Style());
    platform->SelectFont(scratch.Context(), font);
    const int lh = platform->TextLineHeight(scratch.Context());
    RasterRect one{3, 5, 3, 5}, two{3, 5, 3, 5}, lines{0, 0, 0, 0};
    // "ii" must measure exactly twice "i", so the two advances add with no adjustment between the
    // letters.
    platform->DrawText(scratch.Context(), "i", -1, &one, kRasterTextCalcRect);
    platform->DrawText(scratch.Context(), "ii", -1, &two, kRasterTextCalcRect);
    EXPECT_GT(one.right, 3);
    EXPECT_EQ(two.right - 3, 2 * (one.right - 3));
    EXPECT_EQ(one.bottom, 5 + lh);
    // The trailing newline counts as a third line, so both the returned height and the bottom are
    // 3 x lh.
    EXPECT_EQ(platform->DrawText(scratch.Context(), "ii\nWWW\n", -1, &lines, kRasterTextCalcRect),
              3 * lh);
    EXPECT_EQ(lines.bottom, 3 * lh);
    EXPECT_GT(lines.right, two.right - 3);
    platform->SelectFont(scratch.Context(), nullptr);
    platform->DestroyFont(font);
}

TEST(RasterCachedFontOnFreeType, DrawsTheTextColourWhereGlyphsAreFullyCovered)
{
    Style s;
    s.height = 20;
    auto font = Cached(s);
    ASSERT_NE(font, nullptr);
    const RasterPixel red = RasterRGBA(220, 30, 10, 255);
    font->SetTextColor(red);
    GuardedBitmap bitmap(100, 30, kBlack);
    RasterRect rect{2, 2, 100, 30};
    // The returned height is the single line's height.
    EXPECT_EQ(font->DrawText(&bitmap, "HIL", -1, &rect, kRasterTextNoClip), font->LineHeight());
    int full = 0, partial = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const RasterPixel p = bitmap.At(x, y);
            if (p == red)
                ++full;
            else if (p != kBlack)
            {
                ++partial;
                // Partly covered pixels lie between black and the colour, component by
                // component.
                EXPECT_LE(RasterRed(p), 220);
                EXPECT_LE(RasterGreen(p), 30);
                EXPECT_LE(RasterBlue(p), 10);
            }
        }
    // More than 40 pixels must be exactly the text colour, and every partly covered pixel must be
    // at most the colour in each component.
    EXPECT_GT(full, 40);
    EXPECT_GT(partial, 0);

    // Measuring agrees with the cached advances.
    RasterRect m{0, 0, 0, 0};
    font->DrawText(nullptr, "HIL", -1, &m, kRasterTextCalcRect);
    EXPECT_EQ(m.right, font->GlyphAdvance('H') + font->GlyphAdvance('I') + font->GlyphAdvance('L'));
}

TEST(RasterCachedFontOnFreeType, TextOfAnyBytesStaysInsideTheBitmap)
{
    // A fixed seed makes each round reproducible from its number.
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round)
    {
        Style s;
        // Heights run from 6 to 35; every third round is bold and every fourth is italic.
        s.height = 6 + round % 30;
        s.weight = round % 3 == 0 ? 700 : 400;
        s.italic = round % 4 == 0;
        auto font = Cached(s);
        ASSERT_NE(font, nullptr);
        // Up to 399 random bytes, zero bytes included, drawn with an explicit length so that a
        // zero does not end the text.
        std::string text(static_cast<size_t>(random() % 400), '\0');
        for (char& c : text)
            c = static_cast<char>(random() % 256);
        // The bitmap is 1..60 by 1..40 pixels, and the rectangle's edges are drawn from ranges
        // that reach outside it and may be inverted.
        GuardedBitmap bitmap(1 + static_cast<int>(random() % 60),
                             1 + static_cast<int>(random() % 40), kBlack);
        RasterRect rect{
            static_cast<int>(random() % 200) - 100, static_cast<int>(random() % 200) - 100,
            static_cast<int>(random() % 200) - 50, static_cast<int>(random() % 200) - 50};
        // Random flag bits limited by the mask, with the measuring flag removed so that every
        // round draws.
        const int flags =
            static_cast<int>(random()) & (0x1FF | kRasterTextUseColorAlpha) & ~kRasterTextCalcRect;
        font->DrawText(&bitmap, text.data(), static_cast<int>(text.size()), &rect, flags);
        ASSERT_TRUE(bitmap.GuardsIntact()) << "round " << round;
    }
}
TEST(RasterPlatformFreeType, AProcessThatUsesFontconfigItselfEndsNormally)
{
    // A plugin host's toolkit holds a fontconfig configuration until its own exit handlers
    // release it, after the editor's; the editor drawing text in that process must not end
    // fontconfig under it. The child starts afresh, so that the host comes first, as it does.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style re-runs the test binary for the child instead of forking, so the child
    // starts fresh. The child exits with 2 if it cannot create its own configuration and 1 if no
    // ink appears. Its exit handler destroys that configuration, and the test expects exit code 0.
    EXPECT_EXIT(
        {
            static FcConfig* const hostConfig = FcInitLoadConfigAndFonts();
            if (!hostConfig)
                std::exit(2);
            std::atexit([] { FcConfigDestroy(hostConfig); });
            const Rendering r = Render(Style{}, "Subra");
            std::exit(r.ink > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
