// SPDX-License-Identifier: MIT
#include "RasterBlit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// w/256 is the source's share. A weight of 256 makes the source replace the destination.
constexpr int kFullWeight = 256;

struct Weight
{
    int w = 0;         // trunc(alpha x 256), at most 256
    bool half = false; // alpha exactly 0.5: the cheaper average of halves
};

// False when nothing is to be drawn: alpha 0, negative or not a number.
bool WeightFor(float alpha, Weight* weight)
{
    // The negated test also refuses NaN, for which every comparison is false.
    if (!(alpha > 0.0f))
        return false;
    weight->half = alpha == 0.5f;
    // Alpha 0.3 gives trunc(76.8) = 76. Alpha below 1/256 truncates to 0 and draws nothing.
    // Anything at or above 1 becomes 256.
    weight->w = alpha >= 1.0f ? kFullWeight : static_cast<int>(alpha * 256.0f);
    return weight->w > 0;
}

// Pixels hold blue in the low byte, then green, then red, with alpha in the top byte.
inline int Comp(RasterPixel p, int shift)
{
    return static_cast<int>((p >> shift) & 0xFF);
}

inline RasterPixel Pack(int b, int g, int r, int a)
{
    return static_cast<RasterPixel>(b) | (static_cast<RasterPixel>(g) << 8) |
           (static_cast<RasterPixel>(r) << 16) | (static_cast<RasterPixel>(a) << 24);
}

// s + (d - s) x keep / 256 for the three colour components, the division truncating toward
// zero; keep is how much of the destination stays (0 to 256).
inline RasterPixel MixColour(RasterPixel d, RasterPixel s, int keep, int alpha)
{
    // With s = 200, d = 100 and keep 64: 200 + (-100 x 64) / 256 = 200 - 25 = 175.
    const int b = Comp(s, 0) + (Comp(d, 0) - Comp(s, 0)) * keep / 256;
    const int g = Comp(s, 8) + (Comp(d, 8) - Comp(s, 8)) * keep / 256;
    const int r = Comp(s, 16) + (Comp(d, 16) - Comp(s, 16)) * keep / 256;
    return Pack(b, g, r, alpha);
}

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// s and d are one 0-255 component of source and destination. An unknown mode returns the source
// component.
int BlendComponent(int mode, int s, int d)
{
    switch (mode)
    {
    case kRasterBlendAdd:
        return std::min(255, s + d);
    case kRasterBlendDodge:
        // Black stays black even under a white source, because d == 0 is tested first. s = 128 and
        // d = 100 give 25500 / 127 = 200.
        if (d == 0)
            return 0;
        return s >= 255 ? 255 : std::min(255, d * 255 / (255 - s));
    case kRasterBlendMultiply:
        // Rounded product: 255 times x gives x back, and 0 gives 0.
        return (s * d + 127) / 255;
    case kRasterBlendOverlay:
        // The destination picks the half: dark values multiply doubled, light ones screen doubled.
        // s = 128 and d = 64 give 16511 / 255 = 64.
        return d < 128 ? (2 * s * d + 127) / 255 : 255 - (2 * (255 - s) * (255 - d) + 127) / 255;
    default:
        return s;
    }
}

// The destination's hue turned by the source's red, its saturation and value scaled by the
// source's green and blue (128 = unchanged).
RasterPixel HsvAdjust(RasterPixel s, RasterPixel d)
{
    // Standard RGB to HSV conversion with hue in [0, 6). Grey (chroma 0) keeps hue 0 and
    // saturation 0.
    const double r = Comp(d, 16) / 255.0, g = Comp(d, 8) / 255.0, b = Comp(d, 0) / 255.0;
    const double maxC = std::max(r, std::max(g, b)), minC = std::min(r, std::min(g, b));
    const double chroma = maxC - minC;
    double hue = 0.0; // in sixths of a turn
    if (chroma > 0.0)
    {
        if (maxC == r)
            hue = std::fmod((g - b) / chroma + 6.0, 6.0);
        else if (maxC == g)
            hue = (b - r) / chroma + 2.0;
        else
            hue = (r - g) / chroma + 4.0;
    }
    double sat = maxC > 0.0 ? chroma / maxC : 0.0;
    double val = maxC;

    // Red 128 turns the hue by 3 sixths, which is half a turn. Red 0 leaves the hue as it was.
    hue = std::fmod(hue + Comp(s, 16) * 6.0 / 256.0, 6.0);
    // Saturation and value are capped at 1. Green or blue above 128 raises them, but only up to
    // full.
    sat = std::min(1.0, sat * Comp(s, 8) / 128.0);
    val = std::min(1.0, val * Comp(s, 0) / 128.0);

    const double c = val * sat;
    const double x = c * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    const double m = val - c;
    double rr = 0, gg = 0, bb = 0;
    // The integer part of the hue names the sector. Sector 5 falls through to default.
    switch (static_cast<int>(hue))
    {
    case 0:
        rr = c;
        gg = x;
        break;
    case 1:
        rr = x;
        gg = c;
        break;
    case 2:
        gg = c;
        bb = x;
        break;
    case 3:
        gg = x;
        bb = c;
        break;
    case 4:
        rr = x;
        bb = c;
        break;
    default:
        rr = c;
        bb = x;
        break;
    }
    auto toByte = [](double v) { return Clamp255(static_cast<int>(std::lround(v * 255.0))); };
    return Pack(toByte(bb + m), toByte(gg + m), toByte(rr + m), Comp(d, 24));
}

RasterPixel Blend(int blend, RasterPixel s, RasterPixel d)
{
    if (blend == kRasterBlendHsvAdjust)
        return HsvAdjust(s, d);
    // The three colour components blend separately, and the result takes the source's alpha.
    return Pack(BlendComponent(blend, Comp(s, 0), Comp(d, 0)),
                BlendComponent(blend, Comp(s, 8), Comp(d, 8)),
                BlendComponent(blend, Comp(s, 16), Comp(d, 16)), Comp(s, 24));
}

// Composes n pixels of a source row (stepping srcStep pixels: 0 repeats one pixel) onto a
// destination row.
void ComposeRow(RasterPixel* d, const RasterPixel* s, int srcStep, int n, const Weight& weight,
                int mode)
{
    // mode carries the blend in the kRasterBlendMask bits and kRasterUseSourceAlpha as a separate
    // flag.
    const int blend = mode & kRasterBlendMask;
    const bool useAlpha = (mode & kRasterUseSourceAlpha) != 0;
    const int w = weight.w;

    // Copy without source alpha treats every source pixel as opaque.
    if (blend == kRasterBlendCopy && !useAlpha)
    {
        if (w == kFullWeight)
        {
            // Callers pass srcStep 1 for rows or 0 for one repeated colour; the repeated colour is
            // written with fill.
            if (srcStep == 1)
                std::memmove(d, s, static_cast<size_t>(n) * sizeof(RasterPixel));
            else
                std::fill(d, d + n, *s);
        }
        else if (weight.half)
        {
            // Each byte is halved before the sum, and the mask drops the bit a shift carries into
            // the byte below, so no channel overflows. 201 and 100 give 100 + 50 = 150. Alpha is
            // averaged too.
            for (int i = 0; i < n; ++i, s += srcStep)
                d[i] = ((d[i] >> 1) & 0x7F7F7F7Fu) + ((*s >> 1) & 0x7F7F7F7Fu);
        }
        else
        {
            // Alpha is mixed by keep, just like the colours.
            const int keep = kFullWeight - w;
            for (int i = 0; i < n; ++i, s += srcStep)
                d[i] = MixColour(d[i], *s, keep,
                                 Comp(*s, 24) + (Comp(d[i], 24) - Comp(*s, 24)) * keep / 256);
        }
        return;
    }

    if (blend == kRasterBlendCopy)
    {
        for (int i = 0; i < n; ++i, s += srcStep)
        {
            const int a = Comp(*s, 24);
            // A fully transparent source pixel leaves the destination untouched.
            if (a == 0)
                continue;
            const int destAlpha = Comp(d[i], 24);
            if (w == kFullWeight)
            {
                // An opaque source at full weight is copied with alpha forced to 255. Otherwise
                // keep is 255 - a, so a = 128 keeps 127/256 of the destination, and the alphas add
                // up to at most 255.
                if (a == 255)
                    d[i] = *s | 0xFF000000u;
                else
                    d[i] = MixColour(d[i], *s, 255 - a, std::min(255, a + destAlpha));
            }
            else
            {
                // f folds weight and source alpha into one share: w = 128 with a = 255 gives 128,
                // and w = 256 with a = 127 also gives 128.
                const int f = w * (a + 1) / 256;
                d[i] = MixColour(d[i], *s, 256 - f, std::min(255, f + destAlpha));
            }
        }
        return;
    }

    // Add, dodge, multiply, overlay and HSV adjust: the blended colour is mixed in by the
    // weight, itself scaled by the source alpha when asked, as copy does with the source.
    for (int i = 0; i < n; ++i, s += srcStep)
    {
        const int a = Comp(*s, 24);
        if (useAlpha && a == 0)
            continue;
        const int f = useAlpha ? w * (a + 1) / 256 : w;
        const RasterPixel blended = Blend(blend, *s, d[i]);
        const int destAlpha = Comp(d[i], 24);
        // With source alpha, the alphas add and saturate at 255. Without it, the alpha mixes from
        // the source's toward the destination's by the same share as the colour.
        const int outAlpha =
            useAlpha ? std::min(255, f + destAlpha) : a + (destAlpha - a) * (kFullWeight - f) / 256;
        d[i] = MixColour(d[i], blended, kFullWeight - f, outAlpha);
    }
}

// Null, pixel-less or empty bitmaps make every operation a no-op.
bool HasPixels(const RasterIBitmap* bitmap)
{
    return bitmap && bitmap->Bits() && bitmap->Width() > 0 && bitmap->Height() > 0;
}

// Clips one axis of a transfer: both starts move together, the length shrinks to what both
// bitmaps hold. Works in 64 bits so that no caller's numbers can overflow.
bool ClipAxis(long long* destPos, long long* srcPos, long long* length, long long destSize,
              long long srcSize)
{
    // srcPos -3, destPos 10 and length 20 become 0, 13 and 17. The length is then cut to what
    // remains in either bitmap, and a length of 0 or less means nothing to draw.
    if (*srcPos < 0)
    {
        *destPos -= *srcPos;
        *length += *srcPos;
        *srcPos = 0;
    }
    if (*destPos < 0)
    {
        *srcPos -= *destPos;
        *length += *destPos;
        *destPos = 0;
    }
    *length = std::min(*length, std::min(srcSize - *srcPos, destSize - *destPos));
    return *length > 0;
}
} // namespace

void RasterBlit(RasterIBitmap* dest, const RasterIBitmap* source, int destX, int destY, int srcX,
                int srcY, int width, int height, float alpha, int mode)
{
    Weight weight;
    if (!HasPixels(dest) || !HasPixels(source) || !WeightFor(alpha, &weight))
        return;
    // Widened before clipping, so sums like destX + width cannot overflow int.
    long long dx = destX, dy = destY, sx = srcX, sy = srcY, w = width, h = height;
    if (!ClipAxis(&dx, &sx, &w, dest->Width(), source->Width()) ||
        !ClipAxis(&dy, &sy, &h, dest->Height(), source->Height()))
        return;

    const int n = static_cast<int>(w);
    // Without the copy, shifting a block right by one would read pixels already written in this
    // call.
    if (dest == source)
    {
        // Reading and writing one bitmap: take the source block first, so that overlapping
        // blocks compose from the unchanged pixels.
        std::vector<RasterPixel> block(static_cast<size_t>(w * h));
        for (long long y = 0; y < h; ++y)
            std::memcpy(&block[static_cast<size_t>(y * w)],
                        RasterRow(*source, static_cast<int>(sy + y)) + sx,
                        static_cast<size_t>(n) * sizeof(RasterPixel));
        for (long long y = 0; y < h; ++y)
            ComposeRow(RasterRow(*dest, static_cast<int>(dy + y)) + dx,
                       &block[static_cast<size_t>(y * w)], 1, n, weight, mode);
        return;
    }
    for (long long y = 0; y < h; ++y)
        ComposeRow(RasterRow(*dest, static_cast<int>(dy + y)) + dx,
                   RasterRow(*source, static_cast<int>(sy + y)) + sx, 1, n, weight, mode);
}

void RasterFillRect(RasterIBitmap* dest, int x, int y, int width, int height, RasterPixel color,
                    float alpha, int mode)
{
    Weight weight;
    if (!HasPixels(dest) || !WeightFor(alpha, &weight))
        return;
    // Passing w as the source size lets only the destination edges clip: a block 20 wide at x = -5
    // keeps 15 pixels, starting from x = 0.
    long long dx = x, dy = y, sx = 0, sy = 0, w = width, h = height;
    // The colour behaves like a source as large as the block.
    if (!ClipAxis(&dx, &sx, &w, dest->Width(), w) || !ClipAxis(&dy, &sy, &h, dest->Height(), h))
        return;
    // srcStep 0 makes every pixel read the same single colour.
    for (long long row = 0; row < h; ++row)
        ComposeRow(RasterRow(*dest, static_cast<int>(dy + row)) + dx, &color, 0,
                   static_cast<int>(w), weight, mode);
}

void RasterDrawLine(RasterIBitmap* dest, int x1, int y1, int x2, int y2, RasterPixel color,
                    float alpha, int mode)
{
    Weight weight;
    if (!HasPixels(dest) || !WeightFor(alpha, &weight))
        return;
    // Integer Bresenham line: err tracks the error with dy negative, each step moves x, y or both,
    // and both end points are drawn.
    long long x = x1, y = y1;
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    for (;;)
    {
        // Points outside the bitmap are skipped one at a time while the walk continues.
        if (x >= 0 && y >= 0 && x < dest->Width() && y < dest->Height())
            ComposeRow(RasterRow(*dest, static_cast<int>(y)) + x, &color, 0, 1, weight, mode);
        if (x == x2 && y == y2)
            break;
        const long long e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x += stepX;
        }
        if (e2 <= dx)
        {
            err += dx;
            y += stepY;
        }
    }
}

void RasterScaledBlit(RasterIBitmap* dest, const RasterIBitmap* source, RasterRect destRect,
                      float alpha, int mode)
{
    Weight weight;
    if (!HasPixels(dest) || !HasPixels(source) || !WeightFor(alpha, &weight))
        return;
    // Sizes are kept in 64 bits so right - left cannot overflow. An empty or inverted rectangle
    // draws nothing.
    const long long destW = static_cast<long long>(destRect.right) - destRect.left;
    const long long destH = static_cast<long long>(destRect.bottom) - destRect.top;
    if (destW <= 0 || destH <= 0)
        return;
    // Only the painted range is clipped. Sampling still measures from the unclipped destRect, so
    // clipping does not shift the picture.
    const long long x0 = std::max<long long>(destRect.left, 0);
    const long long x1 = std::min<long long>(destRect.right, dest->Width());
    const long long y0 = std::max<long long>(destRect.top, 0);
    const long long y1 = std::min<long long>(destRect.bottom, dest->Height());
    if (x0 >= x1 || y0 >= y1)
        return;

    const int srcW = source->Width(), srcH = source->Height();
    std::vector<RasterPixel> snapshot;
    if (dest == source)
    {
        // Scaling a bitmap onto itself reads the picture as it was before.
        snapshot.resize(static_cast<size_t>(srcW) * srcH);
        for (int y = 0; y < srcH; ++y)
            std::memcpy(&snapshot[static_cast<size_t>(y) * srcW], RasterRow(*source, y),
                        static_cast<size_t>(srcW) * sizeof(RasterPixel));
    }
    std::vector<RasterPixel> row(static_cast<size_t>(x1 - x0));
    for (long long y = y0; y < y1; ++y)
    {
        // Nearest sample: with srcH 10, destH 20 and y - top = 7, sy = 70 / 20 = 3.
        const int sy = static_cast<int>((y - destRect.top) * srcH / destH);
        const RasterPixel* srcRow =
            snapshot.empty() ? RasterRow(*source, sy) : &snapshot[static_cast<size_t>(sy) * srcW];
        // Columns are sampled the same way: srcW 4 drawn onto destW 2 takes source columns 0 and
        // 2.
        for (long long x = x0; x < x1; ++x)
            row[static_cast<size_t>(x - x0)] = srcRow[(x - destRect.left) * srcW / destW];
        ComposeRow(RasterRow(*dest, static_cast<int>(y)) + x0, row.data(), 1,
                   static_cast<int>(x1 - x0), weight, mode);
    }
}
