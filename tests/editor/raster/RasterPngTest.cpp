// SPDX-License-Identifier: MIT
// PNG loading: every colour type and depth becomes blue, green, red, alpha; broken, truncated
// and oversized files give null and allocate nothing of their claimed size. The header alone
// gives the size a decode would give, and reads whenever the file up to its image data is
// sound.
#include "RasterPng.h"
#include "GuardedBitmap.h"
#include "PngFixture.h"
#include "RasterMemBitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace
{
// One decode case: a label, the picture to encode, and the pixels a decode must give, width times
// height in row order.
struct DecodeCase
{
    const char* what;
    PngFixture png;
    std::vector<RasterPixel> expected; // row by row
};

// Samples are given one per channel in the colour type's order, or one palette index per pixel for
// palette pictures.
PngFixture Png(int type, int depth, int w, int h, std::vector<int> samples)
{
    PngFixture f;
    f.colorType = type;
    f.bitDepth = depth;
    f.width = w;
    f.height = h;
    f.samples = std::move(samples);
    return f;
}

// The first case, 9 by 1 grey, and the last, 9 by 9 interlaced, are reused by tests below, so
// their places in the list matter.
std::vector<DecodeCase> DecodeCases()
{
    std::vector<DecodeCase> cases;
    const RasterPixel black = RasterRGBA(0, 0, 0, 255), white = RasterRGBA(255, 255, 255, 255);
    // Nine pixels at one bit each need two bytes, so the row crosses a byte boundary.
    cases.push_back({"grey 1 bit",
                     Png(PNG_COLOR_TYPE_GRAY, 1, 9, 1, {1, 0, 1, 1, 0, 0, 0, 1, 1}),
                     {white, black, white, white, black, black, black, white, white}});
    // Two-bit values scale by 255 / 3 = 85: 1 gives 85, 2 gives 170.
    cases.push_back({"grey 2 bits",
                     Png(PNG_COLOR_TYPE_GRAY, 2, 4, 1, {0, 1, 2, 3}),
                     {black, RasterRGBA(85, 85, 85, 255), RasterRGBA(170, 170, 170, 255), white}});
    // Four-bit values scale by 17: 1 gives 17, 14 gives 238.
    cases.push_back({"grey 4 bits",
                     Png(PNG_COLOR_TYPE_GRAY, 4, 2, 1, {1, 14}),
                     {RasterRGBA(17, 17, 17, 255), RasterRGBA(238, 238, 238, 255)}});
    // Sixteen bits keep the high byte: 0x1234 gives 0x12.
    cases.push_back({"grey 16 bits",
                     Png(PNG_COLOR_TYPE_GRAY, 16, 2, 1, {0x1234, 0xFFFF}),
                     {RasterRGBA(0x12, 0x12, 0x12, 255), white}});
    {
        PngFixture f = Png(PNG_COLOR_TYPE_GRAY, 8, 3, 1, {16, 17, 18});
        f.hasTransparentColor = true;
        // Only grey 17 turns transparent; its colour stays while alpha drops to 0, and 16 and 18
        // stay opaque.
        f.transparentColor.gray = 17;
        cases.push_back({"grey with a transparent value",
                         f,
                         {RasterRGBA(16, 16, 16, 255), RasterRGBA(17, 17, 17, 0),
                          RasterRGBA(18, 18, 18, 255)}});
    }
    cases.push_back({"grey and alpha",
                     Png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, 1, {50, 128, 7, 0}),
                     {RasterRGBA(50, 50, 50, 128), RasterRGBA(7, 7, 7, 0)}});
    // The high bytes carry over: 0xAB12 gives grey 0xAB and 0x7F00 gives alpha 0x7F.
    cases.push_back({"grey and alpha 16 bits",
                     Png(PNG_COLOR_TYPE_GRAY_ALPHA, 16, 1, 1, {0xAB12, 0x7F00}),
                     {RasterRGBA(0xAB, 0xAB, 0xAB, 0x7F)}});
    cases.push_back({"RGB",
                     Png(PNG_COLOR_TYPE_RGB, 8, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252}),
                     {RasterRGBA(1, 2, 3, 255), RasterRGBA(4, 5, 6, 255), RasterRGBA(7, 8, 9, 255),
                      RasterRGBA(250, 251, 252, 255)}});
    {
        // The second pixel differs from the transparent colour in blue alone and must stay opaque:
        // only an exact match clears alpha.
        PngFixture f = Png(PNG_COLOR_TYPE_RGB, 8, 2, 1, {1, 2, 3, 1, 2, 4});
        f.hasTransparentColor = true;
        f.transparentColor.red = 1;
        f.transparentColor.green = 2;
        f.transparentColor.blue = 3;
        cases.push_back({"RGB with a transparent colour",
                         f,
                         {RasterRGBA(1, 2, 3, 0), RasterRGBA(1, 2, 4, 255)}});
    }
    // 0x00CD must give 0, so the low byte is dropped rather than rounded into the result.
    cases.push_back({"RGB 16 bits",
                     Png(PNG_COLOR_TYPE_RGB, 16, 1, 1, {0xAB00, 0x00CD, 0xFFFF}),
                     {RasterRGBA(0xAB, 0x00, 0xFF, 255)}});
    cases.push_back({"RGBA",
                     Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 1, {9, 8, 7, 6, 255, 0, 128, 1}),
                     {RasterRGBA(9, 8, 7, 6), RasterRGBA(255, 0, 128, 1)}});
    cases.push_back({"RGBA 16 bits",
                     Png(PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, 1, {0x0102, 0x0304, 0x0506, 0x0708}),
                     {RasterRGBA(1, 3, 5, 7)}});
    {
        PngFixture f = Png(PNG_COLOR_TYPE_PALETTE, 4, 3, 1, {0, 1, 2});
        f.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
        // Two alphas for three entries: the third entry, left without one, must come out opaque.
        f.paletteAlpha = {0x80, 0};
        cases.push_back({"palette with transparency",
                         f,
                         {RasterRGBA(10, 20, 30, 0x80), RasterRGBA(40, 50, 60, 0),
                          RasterRGBA(70, 80, 90, 255)}});
    }
    {
        // Index 1 is blue and index 0 red, so a swapped lookup shows.
        PngFixture f = Png(PNG_COLOR_TYPE_PALETTE, 1, 3, 1, {1, 0, 1});
        f.palette = {{200, 0, 0}, {0, 0, 200}};
        cases.push_back(
            {"palette 1 bit",
             f,
             {RasterRGBA(0, 0, 200, 255), RasterRGBA(200, 0, 0, 255), RasterRGBA(0, 0, 200, 255)}});
    }
    {
        // Every pixel distinct, so that a pass of the interlacing landing in the wrong place
        // shows.
        PngFixture f = Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, 9, 9, {});
        // At 9 by 9 each of the seven Adam7 passes holds at least one pixel, so every pass is
        // placed and checked.
        DecodeCase c{"interlaced", f, {}};
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
            {
                c.png.samples.insert(c.png.samples.end(), {x * 20, y * 20, x + y, 255 - x});
                c.expected.push_back(RasterRGBA(x * 20, y * 20, x + y, 255 - x));
            }
        // The flag is set on the case's own copy of the picture, the one that gets encoded.
        c.png.interlaced = true;
        cases.push_back(c);
    }
    return cases;
}

// The size asserts return from this helper alone, skipping the pixel loop when the size is already
// wrong.
void ExpectPixels(const RasterIBitmap& bitmap, const DecodeCase& c)
{
    ASSERT_EQ(bitmap.Width(), c.png.width) << c.what;
    ASSERT_EQ(bitmap.Height(), c.png.height) << c.what;
    for (int y = 0; y < c.png.height; ++y)
        for (int x = 0; x < c.png.width; ++x)
            EXPECT_EQ(RasterRow(bitmap, y)[x], c.expected[static_cast<size_t>(y) * c.png.width + x])
                << c.what << " at " << x << "," << y;
}

TEST(RasterLoadPng, EveryColourTypeDecodesToBlueGreenRedAlpha)
{
    for (const DecodeCase& c : DecodeCases())
    {
        const std::vector<uint8_t> bytes = EncodePng(c.png);
        ASSERT_FALSE(bytes.empty()) << c.what;
        std::unique_ptr<RasterIBitmap> bitmap(RasterLoadPngFromMemory(bytes.data(), bytes.size()));
        ASSERT_NE(bitmap, nullptr) << c.what;
        // Rows are padded to a multiple of four pixels.
        EXPECT_EQ(bitmap->RowSpan() % 4, 0);
        ExpectPixels(*bitmap, c);
        int w = 0, h = 0;
        // The header read must report the same size the full decode gave.
        EXPECT_TRUE(RasterReadPngSizeFromMemory(bytes.data(), bytes.size(), &w, &h)) << c.what;
        EXPECT_EQ(w, c.png.width) << c.what;
        EXPECT_EQ(h, c.png.height) << c.what;

        // Into a given bitmap, stored bottom-up: the same picture, in that bitmap.
        GuardedBitmap fixed(c.png.width, c.png.height, 0, true);
        // Loading into a given bitmap returns that bitmap rather than a new one.
        EXPECT_EQ(RasterLoadPngFromMemory(bytes.data(), bytes.size(), &fixed), &fixed);
        EXPECT_TRUE(fixed.GuardsIntact());
        ExpectPixels(fixed, c);
    }
}

TEST(RasterLoadPng, ReadsFilesAndFillsAGivenBitmap)
{
    // The 9 by 9 interlaced case.
    const DecodeCase c = DecodeCases().back();
    TempFile file;
    file.Write(EncodePng(c.png));

    std::unique_ptr<RasterIBitmap> own(RasterLoadPng(file.path.c_str()));
    ASSERT_NE(own, nullptr);
    ExpectPixels(*own, c);

    // A 3 by 40 memory bitmap is resized to the 9 by 9 picture, as ExpectPixels checks.
    RasterMemBitmap given(3, 40, 4);
    EXPECT_EQ(RasterLoadPng(file.path.c_str(), &given), &given);
    ExpectPixels(given, c);

    int w = 0, h = 0;
    const long long decodes = RasterPngDecodeCount();
    EXPECT_TRUE(RasterReadPngSize(file.path.c_str(), &w, &h));
    EXPECT_EQ(RasterPngDecodeCount(), decodes) << "a header read is no decode";
    EXPECT_EQ(w, c.png.width);
    EXPECT_EQ(h, c.png.height);

    EXPECT_EQ(RasterLoadPng("/nonexistent/folder/knob.png"), nullptr);
    EXPECT_EQ(RasterLoadPng(nullptr), nullptr);
    EXPECT_EQ(RasterLoadPngFromMemory(nullptr, 10), nullptr);
    // Outputs are preset to -1 so that any write on failure shows.
    w = h = -1;
    EXPECT_FALSE(RasterReadPngSize("/nonexistent/folder/knob.png", &w, &h));
    EXPECT_FALSE(RasterReadPngSize(nullptr, &w, &h));
    EXPECT_FALSE(RasterReadPngSizeFromMemory(nullptr, 10, &w, &h));
    EXPECT_EQ(w, -1) << "outputs are left alone on failure";
    EXPECT_EQ(h, -1);
}

TEST(RasterLoadPng, ABitmapThatCannotTakeTheImageGivesNullAndIsKept)
{
    // The 9 by 1 grey picture, too wide for a 2 by 2 bitmap.
    const std::vector<uint8_t> bytes = EncodePng(DecodeCases().front().png);
    GuardedBitmap tooSmall(2, 2, 0x01020304u);
    EXPECT_EQ(RasterLoadPngFromMemory(bytes.data(), bytes.size(), &tooSmall), nullptr);
    EXPECT_TRUE(tooSmall.GuardsIntact());
    // The fill value survives, so the failed load wrote no pixel.
    EXPECT_EQ(tooSmall.At(1, 1), 0x01020304u);
}

TEST(RasterLoadPng, EveryTruncationOfAValidFileGivesNull)
{
    const std::vector<uint8_t> bytes = EncodePng(DecodeCases().back().png);
    // The header read stops after the image data chunk's length and type.
    const size_t headerEnd = PngFirstIdat(bytes) + 8;
    // The first image data chunk must lie past the 8-byte signature for the bounds below to mean
    // anything.
    ASSERT_GT(headerEnd, 8u);
    // Every proper prefix, from no bytes to all but the last.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        std::unique_ptr<RasterIBitmap> bitmap(RasterLoadPngFromMemory(bytes.data(), n));
        EXPECT_EQ(bitmap, nullptr) << "first " << n << " of " << bytes.size() << " bytes";
        int w = 0, h = 0;
        // From headerEnd on the size still reads though the load above fails, so the two calls
        // part exactly there.
        EXPECT_EQ(RasterReadPngSizeFromMemory(bytes.data(), n, &w, &h), n >= headerEnd)
            << "header of the first " << n << " bytes";
    }
}

// Big-endian 32-bit value at an offset of a PNG byte string.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    // Most significant byte first: at i = 0 the shift is 24, so 0x01020304 is written as 01 02 03
    // 04.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A file whose header claims width x height, its checksum mended so that only the size is
// wrong.
std::vector<uint8_t> ClaimingSize(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes = EncodePng(Png(PNG_COLOR_TYPE_RGB, 8, 1, 1, {1, 2, 3}));
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    Put32(bytes, 16, width);
    Put32(bytes, 20, height);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at 12 + 17 = 29; zlib's crc32 is the one PNG uses.
    Put32(bytes, 29, static_cast<uint32_t>(crc32(0, &bytes[12], 17)));
    return bytes;
}

TEST(RasterLoadPng, BrokenOrOversizedFilesGiveNull)
{
    struct BadCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int headerSide; // the size the header gives (square), or 0 when it does not read
    };
    std::vector<uint8_t> badCrc = EncodePng(Png(PNG_COLOR_TYPE_RGB, 8, 1, 1, {1, 2, 3}));
    // Byte 20 is the first byte of the height; flipping one bit makes the stored checksum
    // disagree.
    badCrc[20] ^= 1;
    // 30 x 30 pixels of three samples each is 2700.
    std::vector<uint8_t> badData =
        EncodePng(Png(PNG_COLOR_TYPE_RGB, 8, 30, 30, std::vector<int>(2700, 7)));
    DamagePngImageData(badData);
    // headerSide separates failures found in the header, 0, from those found only in the data:
    // scrambled data and the 4000-square file whose data holds one pixel still report their size.
    const std::vector<BadCase> cases = {
        {"empty", {}, 0},
        {"not a PNG", std::vector<uint8_t>(100, 'x'), 0},
        {"header checksum wrong", badCrc, 0},
        {"image data scrambled", badData, 30},
        {"wider than the side limit", ClaimingSize(kRasterPngMaxSide + 1, 1), 0},
        {"taller than the side limit", ClaimingSize(1, kRasterPngMaxSide + 1), 0},
        {"largest sides, beyond the pixel limit",
         ClaimingSize(kRasterPngMaxSide, kRasterPngMaxSide), 0},
        {"zero width", ClaimingSize(0, 1), 0},
        {"within the limits but without the data", ClaimingSize(4000, 4000), 4000},
    };
    for (const BadCase& c : cases)
    {
        std::unique_ptr<RasterIBitmap> bitmap(
            RasterLoadPngFromMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(bitmap, nullptr) << c.what;
        int w = 0, h = 0;
        // The header read succeeds just where headerSide is positive.
        EXPECT_EQ(RasterReadPngSizeFromMemory(c.bytes.data(), c.bytes.size(), &w, &h),
                  c.headerSide > 0)
            << c.what;
        // On failure w and h keep their starting 0, which equals headerSide there.
        EXPECT_EQ(w, c.headerSide) << c.what;
        EXPECT_EQ(h, c.headerSide) << c.what;
    }
}

TEST(RasterWritePng, WrittenFilesLoadBackPixelForPixel)
{
    GuardedBitmap picture(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.Set(x, y, RasterRGBA(x * 30, y * 50, 255 - x * y, 40 * x + y));
    TempFile file;
    ASSERT_TRUE(RasterWritePng(file.path.c_str(), picture));
    std::unique_ptr<RasterIBitmap> back(RasterLoadPng(file.path.c_str()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Width(), 7);
    ASSERT_EQ(back->Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(RasterRow(*back, y)[x], picture.At(x, y));

    // A bitmap with no pixels, and a folder that does not exist, both make the write fail.
    RasterMemBitmap empty(0, 0, 4);
    EXPECT_FALSE(RasterWritePng(file.path.c_str(), empty));
    EXPECT_FALSE(RasterWritePng("/nonexistent/folder/out.png", picture));
}
} // namespace
