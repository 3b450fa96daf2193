// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// How a bitmap is composited onto the paint bitmap: a method and a weight 0..1.
struct IChannelBlend
{
    enum EMethod : int32_t
    {
        kBlendNone = 0,
        kBlendClobber = 1,
        kBlendAdd = 2,
        kBlendColorDodge = 3,
        kBlendMultiply = 4,
        kBlendOverlay = 5,
        kBlendHSVAdjust = 6
    };

    /// The raster blit's mode word for this method: the default (and any unknown method)
    /// copies honouring the source alpha; clobber copies and ignores it; the others are the
    /// raster blend modes 1..5 weighted by the source alpha.
    static constexpr int kRasterUseSourceAlpha = 0x10000;

    int32_t method = kBlendNone;
    float weight = 1.0f;

    IChannelBlend() = default;
    IChannelBlend(int32_t m, float w = 1.0f) : method(m), weight(w) {}

    int RasterMode() const
    {
        if (method == kBlendClobber)
            return 0;
        if (method >= kBlendAdd && method <= kBlendHSVAdjust)
            return kRasterUseSourceAlpha | (method - 1);
        return kRasterUseSourceAlpha;
    }
};
