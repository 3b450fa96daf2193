// SPDX-License-Identifier: MIT
#pragma once

/// Flags of the text drawing calls (`RasterIFont::DrawText`, `RasterPlatform::DrawText`).
enum RasterTextFlags
{
    kRasterTextCalcRect = 0x1,            ///< measure only: the rectangle receives the extent
    kRasterTextVCenter = 0x2,             ///< centre vertically in the rectangle
    kRasterTextHCenter = 0x4,             ///< centre horizontally in the rectangle
    kRasterTextBottom = 0x10,             ///< align the last line to the rectangle's bottom
    kRasterTextRight = 0x20,              ///< align to the rectangle's right edge
    kRasterTextSingleLine = 0x40,         ///< line feeds do not start new lines
    kRasterTextNoClip = 0x100,            ///< clip to the bitmap only, not to the rectangle
    kRasterTextUseColorAlpha = 0x40000000 ///< scale the font's alpha by the text colour's alpha
};
