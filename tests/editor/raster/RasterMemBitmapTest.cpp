// SPDX-License-Identifier: MIT
// Memory and system bitmaps: row padding, the 64-byte pixel alignment and the resize rules.
#include "RasterMemBitmap.h"
#include "RasterSysBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Casts the address to an integer so the 64-byte alignment promised for pixel buffers can be
// checked with a remainder.
bool Aligned64(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 64 == 0;
}

struct SpanCase
{
    int width;
    int alignment;
    int span;
};

TEST(RasterMemBitmap, RowsArePaddedToTheLowestBitOfTheAlignmentAtMostSixteen)
{
    // Traced: alignment 6 has lowest bit 2, so 10 stays 10; 12 gives 4, so 3 becomes 4; 32 and 64
    // cap at 16, so 17 becomes 32; zero and -4 pad nothing.
    const SpanCase cases[] = {
        {10, 4, 12},  {12, 4, 12},  {1, 4, 4},    {10, 1, 10},   {10, 0, 10},   {10, -4, 10},
        {10, 2, 10},  {11, 2, 12},  {10, 8, 16},  {10, 6, 10},   {3, 12, 4},    {10, 32, 16},
        {17, 64, 32}, {17, 16, 32}, {33, 16, 48}, {454, 4, 456}, {455, 4, 456},
    };
    for (const SpanCase& c : cases)
    {
        // Three rows, so row 2 is the last and the write below touches the very end of the buffer.
        RasterMemBitmap bitmap(c.width, 3, c.alignment);
        EXPECT_EQ(bitmap.RowSpan(), c.span) << c.width << " pixels, alignment " << c.alignment;
        ASSERT_NE(bitmap.Bits(), nullptr);
        // The pixel start stays 64-byte aligned even when the span, such as 10 or 454, is no
        // multiple of 16.
        EXPECT_TRUE(Aligned64(bitmap.Bits()));
        // The last pixel of the last row must be writable (the sanitizers watch the bounds).
        RasterRow(bitmap, 2)[c.span - 1] = 0x12345678u;
    }
}

TEST(RasterMemBitmap, ShrinkingKeepsTheBufferAndGrowingReservesAQuarterMore)
{
    RasterMemBitmap bitmap(100, 100, 4);
    const RasterPixel* first = bitmap.Bits();
    const size_t allocated = bitmap.AllocatedBytes();
    EXPECT_GE(allocated, 100u * 100u * 4u);

    // Resizing to the current size reports false: nothing changed.
    EXPECT_FALSE(bitmap.Resize(100, 100));
    EXPECT_TRUE(bitmap.Resize(50, 50));
    EXPECT_EQ(bitmap.Bits(), first);
    EXPECT_EQ(bitmap.AllocatedBytes(), allocated);
    EXPECT_EQ(bitmap.Width(), 50);
    // The alignment of 4 given at construction still applies, padding 50 to 52.
    EXPECT_EQ(bitmap.RowSpan(), 52);

    EXPECT_TRUE(bitmap.Resize(201, 200));
    // Traced: 201 pads to 204, so 204 x 200 pixels of 4 bytes is 163200, and a quarter more makes
    // 204000.
    EXPECT_EQ(bitmap.AllocatedBytes(), size_t(204) * 200 * 4 * 5 / 4);
    EXPECT_TRUE(Aligned64(bitmap.Bits()));
    RasterRow(bitmap, 199)[203] = 1;

    // Growing within the quarter does not reallocate.
    const RasterPixel* grown = bitmap.Bits();
    // 204 x 240 x 4 = 195840 bytes, within the 204000 reserved, so the buffer stays where it was.
    EXPECT_TRUE(bitmap.Resize(204, 240));
    EXPECT_EQ(bitmap.Bits(), grown);
}

TEST(RasterMemBitmap, AnEmptySizeFreesThePixels)
{
    const int sizes[][2] = {{0, 10}, {10, 0}, {-5, 10}, {10, -1}};
    for (const auto& size : sizes)
    {
        RasterMemBitmap bitmap(10, 10, 4);
        EXPECT_TRUE(bitmap.Resize(size[0], size[1]));
        EXPECT_EQ(bitmap.Bits(), nullptr);
        EXPECT_EQ(bitmap.AllocatedBytes(), 0u);
        EXPECT_TRUE(bitmap.Resize(3, 3));
        EXPECT_NE(bitmap.Bits(), nullptr);
    }
}

TEST(RasterMemBitmap, ASizeThatCannotBeAllocatedLeavesAnEmptyBitmapWithoutPixels)
{
    // Only 20000 x 20000 x 4 still fits in a signed 32-bit count; the other three products
    // overflow it.
    const int sizes[][2] = {
        {20000, 20000}, {0x7FFFFFFF, 2}, {2, 0x7FFFFFFF}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto& size : sizes)
    {
        RasterMemBitmap bitmap(10, 10, 4);
        // Resize still reports true, since the size changed, here to empty.
        EXPECT_TRUE(bitmap.Resize(size[0], size[1]));
        EXPECT_EQ(bitmap.Bits(), nullptr) << size[0] << " x " << size[1];
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
        // It recovers on a sane size.
        EXPECT_TRUE(bitmap.Resize(8, 8));
        EXPECT_NE(bitmap.Bits(), nullptr);
    }
}

TEST(RasterSysBitmap, SpanIsTheWidthRoundedUpToFourPixels)
{
    const int widths[][2] = {{1, 4}, {4, 4}, {5, 8}, {454, 456}};
    for (const auto& w : widths)
    {
        RasterSysBitmap bitmap(w[0], 7);
        EXPECT_EQ(bitmap.RowSpan(), w[1]);
        ASSERT_NE(bitmap.Context(), nullptr);
        EXPECT_EQ(bitmap.Bits(), RasterGetPlatform()->ContextBits(bitmap.Context()));
        RasterRow(bitmap, 6)[w[1] - 1] = 1;
    }
}

TEST(RasterSysBitmap, ShrinkingKeepsTheContextAndShowsItsBottomRows)
{
    RasterSysBitmap bitmap(100, 80);
    RasterContext* context = bitmap.Context();
    RasterPixel* start = RasterGetPlatform()->ContextBits(context);

    EXPECT_FALSE(bitmap.Resize(100, 80));
    EXPECT_TRUE(bitmap.Resize(60, 50));
    EXPECT_EQ(bitmap.Context(), context);
    // The span is still the context's 100, not the 60 of the new width.
    EXPECT_EQ(bitmap.RowSpan(), 100);
    // Traced: the bitmap's 50 rows are the context's last 50, so its first row starts 80 - 50 = 30
    // rows of 100 pixels into the context.
    EXPECT_EQ(bitmap.Bits(), start + (80 - 50) * 100);
    EXPECT_EQ(bitmap.ContextTopRow(), 30);
    RasterRow(bitmap, 49)[59] = 1;

    // Beyond the allocated size a new context of the rounded span is made.
    EXPECT_TRUE(bitmap.Resize(101, 50));
    EXPECT_EQ(bitmap.RowSpan(), 104);
    // The new context is made at the requested height of 50, not the old 80.
    EXPECT_EQ(bitmap.AllocatedHeight(), 50);
    EXPECT_EQ(bitmap.ContextTopRow(), 0);
    RasterRow(bitmap, 49)[103] = 1;

    EXPECT_TRUE(bitmap.Resize(0, 50));
    EXPECT_EQ(bitmap.Context(), nullptr);
    EXPECT_EQ(bitmap.Bits(), nullptr);
}

TEST(RasterSysBitmap, ASizeThatCannotBeAllocatedLeavesNoContext)
{
    RasterSysBitmap bitmap(10, 10);
    EXPECT_TRUE(bitmap.Resize(40000, 40000));
    EXPECT_EQ(bitmap.Context(), nullptr);
    EXPECT_EQ(bitmap.Bits(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
}
} // namespace
