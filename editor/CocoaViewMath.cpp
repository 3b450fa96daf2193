// SPDX-License-Identifier: MIT
#include "CocoaViewMath.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
/// A Cocoa coordinate truncated toward zero, as the editor's integer pixels are.
int32_t Trunc(double v)
{
    return static_cast<int32_t>(v);
}

/// Above this many device pixels per unit the display is treated as double resolution.
constexpr double kHighResolutionScale = 1.9;
/// Share of the style's size the entry field's bold face is set at, so it fits the field.
constexpr double kEntryFontShare = 0.9;
} // namespace

void CocoaEditorPoint(double viewX, double viewY, int editorHeight, int* x, int* y)
{
    *x = Trunc(viewX) - 2;
    *y = editorHeight - 3 - Trunc(viewY);
}

IRECT CocoaEditorRect(const CocoaRect& r, int editorHeight)
{
    const double h = editorHeight;
    return IRECT(Trunc(r.x), Trunc(h - r.y - r.height), Trunc(r.x + r.width), Trunc(h - r.y));
}

CocoaRect CocoaInclusiveRect(const IRECT& r, int editorHeight)
{
    return {double(r.L), double(editorHeight - 1 - r.B), double(r.R - r.L + 1),
            double(r.B - r.T + 1)};
}

CocoaRect CocoaOverlayRect(const IRECT& r, int editorHeight)
{
    return {double(r.L), double(editorHeight - r.B), double(r.R - r.L), double(r.B - r.T)};
}

PlatformKey CocoaNamedKey(int virtualKey)
{
    switch (virtualKey)
    {
    case 49:
        return PlatformKey::Space;
    case 126:
        return PlatformKey::Up;
    case 125:
        return PlatformKey::Down;
    case 123:
        return PlatformKey::Left;
    case 124:
        return PlatformKey::Right;
    default:
        return PlatformKey::Other;
    }
}

int CocoaEntryFontSize(int styleSize)
{
    return Trunc(styleSize * kEntryFontShare);
}

bool CocoaIsHighResolution(double deviceScale)
{
    return deviceScale > kHighResolutionScale;
}

int CocoaDoubledSpan(int width)
{
    return (2 * std::max(width, 0) + 3) & ~3;
}

void CocoaDoublePixels(const uint32_t* src, int width, int height, int srcSpan, uint32_t* dst)
{
    const int span = CocoaDoubledSpan(width);
    for (int y = 0; y < height; ++y)
    {
        const uint32_t* in = src + static_cast<std::ptrdiff_t>(y) * srcSpan;
        uint32_t* out = dst + static_cast<std::ptrdiff_t>(2 * y) * span;
        for (int x = 0; x < width; ++x)
            out[2 * x] = out[2 * x + 1] = in[x];
        std::fill(out + 2 * width, out + span, 0u);
        std::memcpy(out + span, out, sizeof(uint32_t) * static_cast<size_t>(span));
    }
}
