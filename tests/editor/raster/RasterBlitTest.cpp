// SPDX-License-Identifier: MIT
// Block transfer: the integer formulas of every mode on single pixels, clipping against both
// bitmaps, and the fills and lines built on the same composition.
#include "RasterBlit.h"
#include "GuardedBitmap.h"
#include "RasterMemBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
// Alias for the flag that weighs each source pixel by its own alpha; the tables below combine it
// with the blend-mode flags.
constexpr int kSrcAlpha = kRasterUseSourceAlpha;

// Formats a pixel as eight zero-padded hex digits, so a failed comparison shows every channel,
// e.g. 0x0001f00a rather than 0x1f00a.
std::string Hex(RasterPixel p)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::setw(8) << std::setfill('0') << p;
    return out.str();
}

// One composition of a single source pixel onto a single destination pixel with a weight and mode
// flags; expected is the destination after the call.
struct PixelCase
{
    const char* what;
    RasterPixel source;
    RasterPixel dest;
    float alpha;
    int mode;
    RasterPixel expected;
};

// Expected values worked out by hand from the formulas, with the truncation toward zero.
const PixelCase kPixelCases[] = {
    {"copy, full weight", RasterRGBA(0x11, 0x22, 0x33, 0x80), 0xFFFFFFFFu, 1.0f, 0,
     RasterRGBA(0x11, 0x22, 0x33, 0x80)},
    {"copy, weight above one", RasterRGBA(1, 2, 3, 4), 0xFFFFFFFFu, 1.5f, 0,
     RasterRGBA(1, 2, 3, 4)},
    {"copy, half: sum of halves", RasterRGBA(0x20, 0x40, 0x60, 0xFF),
     RasterRGBA(0x03, 0x05, 0x07, 0x01), 0.5f, 0, RasterRGBA(0x11, 0x22, 0x33, 0x7F)},
    {"copy, half of odd values drops both low bits", RasterRGBA(1, 3, 255, 255),
     RasterRGBA(1, 3, 255, 255), 0.5f, 0, RasterRGBA(0, 2, 254, 254)},
    {"copy, quarter", RasterRGBA(200, 100, 0, 255), RasterRGBA(0, 200, 255, 0), 0.25f, 0,
     RasterRGBA(50, 175, 191, 64)},
    {"copy, 1/256 truncates toward zero", RasterRGBA(10, 10, 10, 10), 0, 1.0f / 256, 0,
     RasterRGBA(1, 1, 1, 1)},
    {"copy, weight below 1/256 draws nothing", RasterRGBA(10, 10, 10, 10), 0x01020304u, 0.003f, 0,
     0x01020304u},
    {"copy, alpha 0 draws nothing", 0xFFFFFFFFu, 0x01020304u, 0.0f, 0, 0x01020304u},
    {"copy, negative alpha draws nothing", 0xFFFFFFFFu, 0x01020304u, -1.0f, 0, 0x01020304u},
    {"copy, alpha NaN draws nothing", 0xFFFFFFFFu, 0x01020304u,
     std::numeric_limits<float>::quiet_NaN(), 0, 0x01020304u},
    {"source alpha 128 over opaque white", RasterRGBA(0, 100, 200, 128), 0xFFFFFFFFu, 1.0f,
     kSrcAlpha, RasterRGBA(126, 176, 227, 255)},
    {"source alpha 0 keeps the destination", RasterRGBA(9, 9, 9, 0), 0x01020304u, 1.0f, kSrcAlpha,
     0x01020304u},
    {"source alpha 255 copies with opaque alpha", RasterRGBA(1, 2, 3, 255), RasterRGBA(9, 9, 9, 7),
     1.0f, kSrcAlpha, RasterRGBA(1, 2, 3, 255)},
    {"source alpha 1 over black", RasterRGBA(255, 255, 255, 1), RasterRGBA(0, 0, 0, 255), 1.0f,
     kSrcAlpha, RasterRGBA(2, 2, 2, 255)},
    {"source alpha adds to a translucent destination", RasterRGBA(0, 0, 0, 100),
     RasterRGBA(0, 0, 0, 100), 1.0f, kSrcAlpha, RasterRGBA(0, 0, 0, 200)},
    {"half weight, source alpha 255", RasterRGBA(0, 0, 0, 255), RasterRGBA(255, 255, 255, 0), 0.5f,
     kSrcAlpha, RasterRGBA(127, 127, 127, 128)},
    {"half weight, source alpha 63", RasterRGBA(255, 255, 255, 63), RasterRGBA(0, 0, 0, 100), 0.5f,
     kSrcAlpha, RasterRGBA(32, 32, 32, 132)},
    {"add saturates", RasterRGBA(100, 200, 50, 255), RasterRGBA(100, 100, 100, 255), 1.0f,
     kSrcAlpha | kRasterBlendAdd, RasterRGBA(200, 255, 150, 255)},
    {"add at half weight", RasterRGBA(100, 100, 100, 255), RasterRGBA(100, 100, 100, 255), 0.5f,
     kRasterBlendAdd, RasterRGBA(150, 150, 150, 255)},
    {"multiply by white keeps", RasterRGBA(255, 255, 255, 255), RasterRGBA(10, 20, 30, 40), 1.0f,
     kRasterBlendMultiply, RasterRGBA(10, 20, 30, 255)},
    {"multiply by grey", RasterRGBA(128, 128, 128, 255), RasterRGBA(200, 100, 0, 255), 1.0f,
     kRasterBlendMultiply, RasterRGBA(100, 50, 0, 255)},
    {"overlay darkens dark and lightens light", RasterRGBA(200, 100, 0, 255),
     RasterRGBA(64, 192, 255, 255), 1.0f, kRasterBlendOverlay, RasterRGBA(100, 178, 255, 255)},
    {"dodge", RasterRGBA(128, 255, 255, 255), RasterRGBA(100, 1, 0, 255), 1.0f, kRasterBlendDodge,
     RasterRGBA(200, 255, 0, 255)},
    {"hue, saturation and value unchanged", RasterRGBA(0, 128, 128, 255),
     RasterRGBA(200, 100, 50, 255), 1.0f, kRasterBlendHsvAdjust, RasterRGBA(200, 100, 50, 255)},
    {"half a turn of hue", RasterRGBA(128, 128, 128, 255), RasterRGBA(255, 0, 0, 255), 1.0f,
     kRasterBlendHsvAdjust, RasterRGBA(0, 255, 255, 255)},
    {"no saturation leaves grey", RasterRGBA(0, 0, 128, 255), RasterRGBA(255, 0, 0, 255), 1.0f,
     kRasterBlendHsvAdjust, RasterRGBA(255, 255, 255, 255)},
    {"other modes honour a transparent source", RasterRGBA(255, 255, 255, 0), 0x01020304u, 1.0f,
     kSrcAlpha | kRasterBlendAdd, 0x01020304u},
};

// Each entry runs twice, once as a 1x1 blit and once as a 1x1 fill of the source colour. The fill
// must therefore reproduce every blit formula, including the cases that draw nothing: weights of
// zero, negative, NaN or below 1/256.
TEST(RasterBlit, EachModeComposesOnePixelByItsIntegerFormula)
{
    for (const PixelCase& c : kPixelCases)
    {
        RasterMemBitmap source(1, 1, 4), dest(1, 1, 4);
        source.Bits()[0] = c.source;
        dest.Bits()[0] = c.dest;
        RasterBlit(&dest, &source, 0, 0, 0, 0, 1, 1, c.alpha, c.mode);
        EXPECT_EQ(Hex(dest.Bits()[0]), Hex(c.expected)) << c.what;

        // A fill with the same colour composes identically.
        dest.Bits()[0] = c.dest;
        RasterFillRect(&dest, 0, 0, 1, 1, c.source, c.alpha, c.mode);
        EXPECT_EQ(Hex(dest.Bits()[0]), Hex(c.expected)) << c.what << " (fill)";
    }
}

TEST(RasterBlit, CopyWithSourceAlphaOverWhiteFollowsTheFormulaForEverySourceValue)
{
    // Alpha 128 over opaque white: each component is s + (255 - s) x 127 / 256.
    RasterMemBitmap source(256, 1, 4), dest(256, 1, 4);
    for (int s = 0; s < 256; ++s)
    {
        // One pass covers three different ramps: red rises from 0 to 255, green falls, and blue
        // covers 0..127 at half speed, all at alpha 128.
        source.Bits()[s] = RasterRGBA(s, 255 - s, s / 2, 128);
        dest.Bits()[s] = 0xFFFFFFFFu;
    }
    RasterBlit(&dest, &source, 0, 0, 0, 0, 256, 1, 1.0f, kSrcAlpha);
    for (int s = 0; s < 256; ++s)
    {
        const RasterPixel p = dest.Bits()[s];
        // For s = 0 red is 0 + 255 x 127 / 256 = 126, and for s = 200 it is 200 + 55 x 127 / 256 =
        // 227; the opaque white destination keeps alpha at 255.
        EXPECT_EQ(RasterRed(p), s + (255 - s) * 127 / 256);
        EXPECT_EQ(RasterGreen(p), (255 - s) + s * 127 / 256);
        EXPECT_EQ(RasterBlue(p), s / 2 + (255 - s / 2) * 127 / 256);
        EXPECT_EQ(RasterAlpha(p), 255);
    }
}

// A source whose every pixel tells where it came from.
GuardedBitmap CodedSource(int w, int h)
{
    // Each pixel is opaque alpha plus x shifted left 12 bits plus y, so at these sizes every pixel
    // is distinct and a wrong pixel shows which source position it came from.
    GuardedBitmap source(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.Set(x, y,
                       0xFF000000u | static_cast<RasterPixel>(x << 12) |
                           static_cast<RasterPixel>(y));
    return source;
}

// A destination corner, a source corner and a size, passed to RasterBlit exactly as given.
struct ClipCase
{
    const char* what;
    int destX, destY, srcX, srcY, width, height;
};

TEST(RasterBlit, TheBlockIsClippedToBothBitmapsWithBothSidesMovingTogether)
{
    // The extreme cases use INT_MIN and INT_MAX, where a corner plus a size leaves int range; the
    // expected pixels below are computed in long long for that reason.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    const ClipCase cases[] = {
        {"inside", 2, 3, 1, 1, 4, 3},
        {"destination left of the bitmap", -3, 1, 0, 0, 6, 4},
        {"source left of the bitmap", 2, 2, -4, -2, 7, 6},
        {"past the source's right and bottom", 0, 0, 5, 4, 10, 10},
        {"past the destination's right and bottom", 9, 7, 0, 0, 10, 10},
        {"both sides negative", -2, -1, -3, -2, 9, 9},
        {"larger than everything", -100, -100, -100, -100, 1000, 1000},
        {"extreme numbers", kMin, kMin, kMax, kMax, kMax, kMax},
        {"extreme width from the origin", 0, 0, 0, 0, kMax, kMax},
        {"negative size", 1, 1, 1, 1, -5, 4},
        {"empty", 1, 1, 1, 1, 0, 4},
        {"entirely outside", 12, 0, 0, 0, 4, 4},
    };
    // Every case runs twice: once on a destination built normally and once on one built with the
    // flip flag, reported as bottom-up. Row order must not change which pixels are clipped.
    for (bool flipped : {false, true})
        for (const ClipCase& c : cases)
        {
            const GuardedBitmap source = CodedSource(8, 6);
            // The destination starts as 0x00ABCDEF everywhere, so any pixel the blit leaves alone
            // stays recognisable.
            GuardedBitmap dest(11, 9, 0x00ABCDEFu, flipped);
            RasterBlit(&dest, &source, c.destX, c.destY, c.srcX, c.srcY, c.width, c.height, 1.0f,
                       0);
            // The guards are checked before any pixel, so a write outside the 11x9 bitmap fails
            // here first.
            ASSERT_TRUE(dest.GuardsIntact()) << c.what;
            for (int y = 0; y < dest.Height(); ++y)
                for (int x = 0; x < dest.Width(); ++x)
                {
                    // A destination pixel is expected to be copied only when its offset into the
                    // block lies within width and height and the matching source position lies
                    // inside the 8x6 source. For "destination left of the bitmap", x = 0 gives bx
                    // = 3 and sx = 3, so it takes source(3, y - 1). The long long keeps x minus
                    // INT_MIN from overflowing.
                    const long long bx = static_cast<long long>(x) - c.destX;
                    const long long by = static_cast<long long>(y) - c.destY;
                    const long long sx = c.srcX + bx, sy = c.srcY + by;
                    const bool copied = bx >= 0 && bx < c.width && by >= 0 && by < c.height &&
                                        sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
                    const RasterPixel want =
                        copied ? source.At(static_cast<int>(sx), static_cast<int>(sy))
                               : 0x00ABCDEFu;
                    ASSERT_EQ(Hex(dest.At(x, y)), Hex(want))
                        << c.what << (flipped ? " (bottom-up)" : "") << " at " << x << "," << y;
                }
        }
}

// Null or 0x0 bitmaps on either side of a blit, fill or line must leave the prefilled 4x4
// destination unchanged.
TEST(RasterBlit, MissingOrEmptyBitmapsDrawNothing)
{
    RasterMemBitmap dest(4, 4, 4), empty(0, 0, 4);
    // The destination is prefilled through the same API, giving a known colour to check every
    // later no-op call against.
    RasterFillRect(&dest, 0, 0, 4, 4, 0x01020304u, 1.0f, 0);
    RasterBlit(&dest, nullptr, 0, 0, 0, 0, 4, 4, 1.0f, 0);
    RasterBlit(&dest, &empty, 0, 0, 0, 0, 4, 4, 1.0f, 0);
    RasterBlit(nullptr, &dest, 0, 0, 0, 0, 4, 4, 1.0f, 0);
    RasterBlit(&empty, &dest, 0, 0, 0, 0, 4, 4, 1.0f, 0);
    RasterFillRect(nullptr, 0, 0, 4, 4, 0, 1.0f, 0);
    RasterDrawLine(&empty, 0, 0, 4, 4, 0, 1.0f, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(RasterRow(dest, y)[x], 0x01020304u);
}

// Blitting a bitmap onto itself at overlapping offsets must match blitting from an untouched copy,
// so no pixel may be read after this call has overwritten it. The offsets cover each direction of
// overlap, and the modes cover copy, source alpha and add at weight 0.75.
TEST(RasterBlit, ABitmapBlittedOntoItselfReadsItsOriginalPixels)
{
    const int offsets[][2] = {{1, 1}, {-2, 0}, {0, -3}, {3, 2}};
    for (const auto& o : offsets)
        for (int mode : {0, kSrcAlpha, static_cast<int>(kRasterBlendAdd)})
        {
            GuardedBitmap self = CodedSource(8, 6);
            const GuardedBitmap original = CodedSource(8, 6);
            GuardedBitmap expected = CodedSource(8, 6);
            RasterBlit(&self, &self, o[0], o[1], 0, 0, 8, 6, 0.75f, mode);
            RasterBlit(&expected, &original, o[0], o[1], 0, 0, 8, 6, 0.75f, mode);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(self.At(x, y), expected.At(x, y))
                        << "offset " << o[0] << "," << o[1] << " mode " << mode;
        }
}

// The fill spans x from -3 with width 5, which is -3..1 clipped to columns 0 and 1. It spans y
// from 4 with height 100, which covers rows 4 and 5 only; every other pixel stays 0.
TEST(RasterFillRect, FillsOnlyTheClippedBlock)
{
    GuardedBitmap dest(10, 6, 0);
    RasterFillRect(&dest, -3, 4, 5, 100, 0xFF00FF00u, 1.0f, 0);
    ASSERT_TRUE(dest.GuardsIntact());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(dest.At(x, y), (x < 2 && y >= 4) ? 0xFF00FF00u : 0u) << x << "," << y;
}

// The cases cover both diagonals, a horizontal and a vertical line running past the 10x10 bitmap,
// a very long line crossing it, and a single point.
TEST(RasterDrawLine, DrawsBothEndsAndNothingOutsideTheBitmap)
{
    struct LineCase
    {
        int x1, y1, x2, y2;
    };
    const LineCase cases[] = {
        {0, 0, 9, 9}, {9, 0, 0, 9}, {-5, 3, 20, 3}, {4, -10, 4, 30}, {-1000, -999, 1000, 1001},
        {3, 3, 3, 3}};
    for (const LineCase& c : cases)
    {
        GuardedBitmap dest(10, 10, 0);
        RasterDrawLine(&dest, c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFFu, 1.0f, 0);
        ASSERT_TRUE(dest.GuardsIntact());
        // Only endpoints inside the bitmap must be drawn; endpoints off the bitmap are skipped.
        for (const auto& end : {std::make_pair(c.x1, c.y1), std::make_pair(c.x2, c.y2)})
        {
            if (end.first >= 0 && end.first < 10 && end.second >= 0 && end.second < 10)
            {
                EXPECT_EQ(dest.At(end.first, end.second), 0xFFFFFFFFu);
            }
        }
        // Every drawn pixel lies within half a pixel of the ideal line.
        const double dx = c.x2 - c.x1, dy = c.y2 - c.y1, len = std::hypot(dx, dy);
        int drawn = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (dest.At(x, y) != 0)
                {
                    ++drawn;
                    // The perpendicular distance to the ideal line is the cross product divided by
                    // the line's length; a zero-length line uses the distance to its point
                    // instead. The 0.71 bound admits half a pixel's diagonal, about 0.707.
                    const double dist = len == 0
                                            ? std::hypot(x - c.x1, y - c.y1)
                                            : std::fabs(dy * (x - c.x1) - dx * (y - c.y1)) / len;
                    EXPECT_LE(dist, 0.71);
                }
        // Every case crosses the bitmap, so drawing nothing fails here rather than passing the
        // distance loop vacuously.
        EXPECT_GT(drawn, 0);
    }
}

TEST(RasterScaledBlit, NearestNeighbourScalingClippedToTheDestination)
{
    GuardedBitmap source(2, 2);
    source.Set(0, 0, 0xFF000001u);
    source.Set(1, 0, 0xFF000002u);
    source.Set(0, 1, 0xFF000003u);
    source.Set(1, 1, 0xFF000004u);
    GuardedBitmap dest(5, 5, 0);
    // The rectangle is left, top, right, bottom, so -1..3 by 1..5 stretches the 2x2 source to 4x4,
    // each source pixel becoming a 2x2 block. The block's first column lands at x = -1 and is
    // clipped, leaving one column from source x = 0 and two from source x = 1.
    RasterScaledBlit(&dest, &source, RasterRect{-1, 1, 3, 5}, 1.0f, 0);
    ASSERT_TRUE(dest.GuardsIntact());
    const RasterPixel expected[5][5] = {
        {0, 0, 0, 0, 0},
        {0xFF000001u, 0xFF000002u, 0xFF000002u, 0, 0},
        {0xFF000001u, 0xFF000002u, 0xFF000002u, 0, 0},
        {0xFF000003u, 0xFF000004u, 0xFF000004u, 0, 0},
        {0xFF000003u, 0xFF000004u, 0xFF000004u, 0, 0},
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Hex(dest.At(x, y)), Hex(expected[y][x])) << x << "," << y;
}
} // namespace
