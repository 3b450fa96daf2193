// SPDX-License-Identifier: MIT
#pragma once

#include "RasterPixel.h"
#include "RasterPlatform.h"

/// What every platform's drawing context keeps besides its pixels: its size and the text
/// settings (selected font, colours, background mode), which start as opaque black text on
/// opaque white whatever the platform. Each platform's `RasterContext` extends it with the
/// pixel store of its own engine.
struct RasterContextState
{
    int width = 0;
    int height = 0;
    RasterPlatformFont* font = nullptr;
    RasterPixel textColor = 0xFF000000u;
    RasterPixel bkColor = 0xFFFFFFFFu;
    int bkMode = kRasterBkOpaque;
};
