// SPDX-License-Identifier: MIT
// The system bitmap over a platform that counts its contexts and can refuse them: the pixels
// are taken on first use only, at the size the bitmap has by then, and a bitmap whose pixels
// cannot be taken then is drawn into, blitted from and written out without harm.
#include "RasterSysBitmap.h"
#include "FakePlatform.h"
#include "GuardedBitmap.h"
#include "RasterBlit.h"
#include "RasterPng.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr RasterPixel kRed = 0xFFFF0000u;

FakePlatform& Fake()
{
    return InstalledFakePlatform();
}

TEST(RasterSysBitmap, PixelsAreTakenOnFirstUseOnceAndAtTheSizeOfThatMoment)
{
    FakePlatform& fake = Fake();
    const int before = fake.contextsMade;
    RasterSysBitmap bitmap(456, 375);
    EXPECT_EQ(bitmap.Width(), 456);
    EXPECT_EQ(bitmap.Height(), 375);
    EXPECT_EQ(bitmap.RowSpan(), 456);
    EXPECT_TRUE(bitmap.Resize(101, 50));
    EXPECT_EQ(bitmap.RowSpan(), 104);
    EXPECT_EQ(fake.contextsMade, before) << "sizing alone takes no pixels";

    RasterFillRect(&bitmap, 0, 0, 101, 50, kRed, 1.0f, kRasterBlendCopy);
    EXPECT_EQ(fake.contextsMade, before + 1);
    ASSERT_NE(bitmap.Context(), nullptr);
    EXPECT_EQ(bitmap.Bits(), fake.ContextBits(bitmap.Context()));
    EXPECT_EQ(bitmap.DrawingContext(), static_cast<void*>(bitmap.Context()));
    // The context is exactly as large as the bitmap says: its last pixel is the fill's.
    EXPECT_EQ(RasterRow(bitmap, 49)[100], kRed);
    RasterRow(bitmap, 49)[103] = 1;
    EXPECT_EQ(fake.contextsMade, before + 1) << "later uses reuse the context";

    // Once taken, the pixels stay through a shrink, as before.
    EXPECT_TRUE(bitmap.Resize(60, 40));
    EXPECT_EQ(bitmap.ContextTopRow(), 10);
    EXPECT_EQ(RasterRow(bitmap, 0)[0], kRed);
    EXPECT_EQ(fake.contextsMade, before + 1);
}

TEST(RasterSysBitmap, PixelsThatCannotBeTakenLateLeaveAnEmptyBitmapThatDrawsNothing)
{
    FakePlatform& fake = Fake();
    fake.refuseContexts = true;
    RasterSysBitmap bitmap(40, 30);
    EXPECT_EQ(bitmap.Width(), 40) << "the size is kept until the pixels are needed";

    // Every kind of use meets the missing pixels without harm.
    RasterFillRect(&bitmap, 0, 0, 40, 30, kRed, 1.0f, kRasterBlendCopy);
    RasterDrawLine(&bitmap, 0, 0, 39, 29, kRed, 1.0f, kRasterBlendCopy);
    GuardedBitmap dest(8, 8, 0x01020304u);
    RasterBlit(&dest, &bitmap, 0, 0, 0, 0, 8, 8, 1.0f, kRasterBlendCopy);
    RasterBlit(&bitmap, &dest, 0, 0, 0, 0, 8, 8, 1.0f, kRasterBlendCopy);
    const std::string path = testing::TempDir() + "late-pixels.png";
    EXPECT_FALSE(RasterWritePng(path.c_str(), bitmap));

    EXPECT_EQ(bitmap.Bits(), nullptr);
    EXPECT_EQ(bitmap.Context(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dest.At(x, y), 0x01020304u);
    EXPECT_TRUE(dest.GuardsIntact());

    // With memory back, sizing the bitmap again gives it pixels.
    fake.refuseContexts = false;
    EXPECT_TRUE(bitmap.Resize(40, 30));
    RasterFillRect(&bitmap, 0, 0, 40, 30, kRed, 1.0f, kRasterBlendCopy);
    ASSERT_NE(bitmap.Bits(), nullptr);
    EXPECT_EQ(RasterRow(bitmap, 29)[39], kRed);
}
} // namespace
