// SPDX-License-Identifier: MIT
#pragma once

#include "IColor.h"

#include <cstdint>
#include <cstring>

class RasterIFont;

/// A text style: face, size, colours of the text and of the value-entry field, weight,
/// alignment and quality, with the raster font made for it once (owned by the editor-wide
/// font cache, not by the style).
struct IText
{
    enum EStyle : int32_t
    {
        kStyleNormal = 0,
        kStyleBold = 1,
        kStyleItalic = 2
    };
    enum EAlign : int32_t
    {
        kAlignNear = 0,
        kAlignCenter = 1,
        kAlignFar = 2
    };
    enum EQuality : int32_t
    {
        kQualityDefault = 0,
        kQualityNonAntiAliased = 1,
        kQualityAntiAliased = 2,
        kQualityClearType = 3
    };

    static constexpr int kFaceSize = 32;

    char font[kFaceSize] = "Monaco";
    int32_t size = 10;
    IColor color = kColorBlack;
    IColor textEntryBGColor = kColorWhite;
    IColor textEntryFGColor = kColorBlack;
    int32_t style = kStyleNormal;
    int32_t align = kAlignCenter;
    int32_t orientation = 0; // degrees
    int32_t quality = kQualityDefault;
    RasterIFont* cachedFont = nullptr;

    IText() = default;
    IText(int32_t size_, const IColor& color_, const char* face, int32_t style_, int32_t align_,
          int32_t orientation_ = 0, int32_t quality_ = kQualityDefault,
          const IColor& entryBG = kColorWhite, const IColor& entryFG = kColorBlack)
        : size(size_), color(color_), textEntryBGColor(entryBG), textEntryFGColor(entryFG),
          style(style_), align(align_), orientation(orientation_), quality(quality_)
    {
        SetFace(face);
    }

    /// Copies the face name, cut to 31 characters.
    void SetFace(const char* face)
    {
        std::strncpy(font, face ? face : "", kFaceSize - 1);
        font[kFaceSize - 1] = '\0';
    }
};
