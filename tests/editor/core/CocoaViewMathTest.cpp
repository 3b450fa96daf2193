// SPDX-License-Identifier: MIT
// The macOS view's coordinate and picture arithmetic, checked here because the view itself
// only runs on a Mac.
#include "CocoaViewMath.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kEditorHeight = 375;

struct PointCase
{
    double vx, vy;
    int x, y;
};

TEST(CocoaViewMath, MousePositionsLandOnThePixelUnderThePointer)
{
    const PointCase cases[] = {
        {10.7, 20.2, 8, 352},      // fractions are cut, then the view's hot-spot offsets apply
        {0.0, 0.0, -2, 372},       // bottom-left corner of the view
        {2.0, 372.0, 0, 0},        // the editor's own origin
        {453.9, 374.99, 451, -2}}; // the top edge lies above the editor
    for (const PointCase& c : cases)
    {
        int x = 0, y = 0;
        CocoaEditorPoint(c.vx, c.vy, kEditorHeight, &x, &y);
        EXPECT_EQ(x, c.x) << c.vx << "," << c.vy;
        EXPECT_EQ(y, c.y) << c.vx << "," << c.vy;
    }
}

TEST(CocoaViewMath, RectanglesTravelBetweenViewAndEditor)
{
    // A dirty area invalidates the view rectangle holding its right and bottom edges too.
    const CocoaRect dirty = CocoaInclusiveRect(IRECT(10, 20, 30, 40), kEditorHeight);
    EXPECT_DOUBLE_EQ(dirty.x, 10);
    EXPECT_DOUBLE_EQ(dirty.y, 334);
    EXPECT_DOUBLE_EQ(dirty.width, 21);
    EXPECT_DOUBLE_EQ(dirty.height, 21);

    // That view rectangle, redrawn, covers the dirty area (one pixel more on each far edge).
    const IRECT back = CocoaEditorRect(dirty, kEditorHeight);
    EXPECT_EQ(back.L, 10);
    EXPECT_EQ(back.T, 20);
    EXPECT_EQ(back.R, 31);
    EXPECT_EQ(back.B, 41);

    // A redraw of the whole view is the whole editor; fractional edges are cut.
    const IRECT whole = CocoaEditorRect({0, 0, 454, 375}, kEditorHeight);
    EXPECT_EQ(whole.L, 0);
    EXPECT_EQ(whole.T, 0);
    EXPECT_EQ(whole.R, 454);
    EXPECT_EQ(whole.B, 375);
    const IRECT cut = CocoaEditorRect({1.5, 2.5, 10.75, 20.25}, kEditorHeight);
    EXPECT_EQ(cut.L, 1);
    EXPECT_EQ(cut.T, 352);
    EXPECT_EQ(cut.R, 12);
    EXPECT_EQ(cut.B, 372);

    // An overlay is drawn exactly over the control, without the inclusive extra pixel.
    const CocoaRect overlay = CocoaOverlayRect(IRECT(10, 20, 30, 40), kEditorHeight);
    EXPECT_DOUBLE_EQ(overlay.y, 335);
    EXPECT_DOUBLE_EQ(overlay.width, 20);
    EXPECT_DOUBLE_EQ(overlay.height, 20);
}

TEST(CocoaViewMath, NamedKeysAndEntryFont)
{
    struct Key
    {
        int virtualKey;
        PlatformKey named;
    };
    const Key keys[] = {{49, PlatformKey::Space},  {126, PlatformKey::Up},
                        {125, PlatformKey::Down},  {123, PlatformKey::Left},
                        {124, PlatformKey::Right}, {0, PlatformKey::Other},
                        {36, PlatformKey::Other}};
    for (const Key& k : keys)
        EXPECT_EQ(CocoaNamedKey(k.virtualKey), k.named) << "virtual key " << k.virtualKey;

    EXPECT_EQ(CocoaEntryFontSize(12), 10); // 10.8 is cut
    EXPECT_EQ(CocoaEntryFontSize(10), 9);
    EXPECT_EQ(CocoaEntryFontSize(1), 0);
}

TEST(CocoaViewMath, HighResolutionPictureIsDoubledIntoPaddedRows)
{
    EXPECT_FALSE(CocoaIsHighResolution(1.0));
    EXPECT_FALSE(CocoaIsHighResolution(1.9));
    EXPECT_TRUE(CocoaIsHighResolution(2.0));

    EXPECT_EQ(CocoaDoubledSpan(454), 908);
    EXPECT_EQ(CocoaDoubledSpan(3), 8); // 6 pixels padded to 8
    EXPECT_EQ(CocoaDoubledSpan(0), 0);

    // A 3 x 2 picture in rows of 4 pixels (the fourth is padding that must not be copied).
    const std::vector<uint32_t> src = {1, 2, 3, 99, 4, 5, 6, 99};
    const int span = CocoaDoubledSpan(3);
    std::vector<uint32_t> dst(static_cast<size_t>(span * 4), 0xdeadbeef);
    CocoaDoublePixels(src.data(), 3, 2, 4, dst.data());
    const std::vector<uint32_t> row0 = {1, 1, 2, 2, 3, 3, 0, 0};
    const std::vector<uint32_t> row1 = {4, 4, 5, 5, 6, 6, 0, 0};
    for (int r = 0; r < 4; ++r)
    {
        const std::vector<uint32_t> got(dst.begin() + r * span, dst.begin() + (r + 1) * span);
        EXPECT_EQ(got, r < 2 ? row0 : row1) << "row " << r;
    }
}
} // namespace
