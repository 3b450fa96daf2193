// SPDX-License-Identifier: MIT
#pragma once

#include "RasterPixel.h"
#include "RasterTextFlags.h"

/// A platform drawing context: a 32-bit pixel buffer in the `RasterPixel` format that the
/// platform can draw text into. Defined by each platform implementation.
struct RasterContext;
/// A platform font, made by `RasterPlatform::CreateFont`. Defined by each platform
/// implementation.
struct RasterPlatformFont;

/// Background modes of a context's text drawing.
enum RasterBkMode
{
    kRasterBkTransparent = 1,
    kRasterBkOpaque = 2
};

/// Font qualities understood by `RasterPlatform::CreateFont`.
enum RasterFontQuality
{
    kRasterQualityDefault = 0,
    kRasterQualityNonAntialiased = 3,
    kRasterQualityAntialiased = 4
};

/// The few services the raster layer needs from the platform's 2-D drawing and font engines:
/// contexts to render glyphs into and fonts to render them with. Linux implements it with
/// FreeType and fontconfig; the macOS implementation (CoreGraphics and CoreText) belongs
/// with the macOS view binding, which provides `RasterBuiltInPlatform` there.
///
/// Main thread only, except `CreateFont` and `DestroyFont`, which any editor instance may reach
/// and which guard their shared state themselves.
class RasterPlatform
{
public:
    virtual ~RasterPlatform() = default;

    /// A width x height context (rows top-down, span = width), or null when it cannot be made.
    virtual RasterContext* CreateContext(int width, int height) = 0;
    virtual void DestroyContext(RasterContext* context) = 0;
    /// First pixel of the context's first row in memory.
    virtual RasterPixel* ContextBits(RasterContext* context) = 0;

    /// A font of the given face name, or null. Only height (pixels; the width when the height
    /// is 0; the sign is ignored), escapement (tenths of degrees), weight (700 or more is
    /// bold), italic, quality (`RasterFontQuality`) and face name matter; the other arguments
    /// are accepted for callers written against the usual font-creation call.
    virtual RasterPlatformFont* CreateFont(int height, int width, int escapement, int orientation,
                                           int weight, bool italic, bool underline, bool strikeOut,
                                           int charSet, int outputPrecision, int clipPrecision,
                                           int quality, int pitch, const char* faceName) = 0;
    virtual void DestroyFont(RasterPlatformFont* font) = 0;

    /// Selects the font into the context (null selects none); returns the previous one.
    virtual RasterPlatformFont* SelectFont(RasterContext* context, RasterPlatformFont* font) = 0;
    /// Line height in pixels of the selected font (0 without one).
    virtual int TextLineHeight(RasterContext* context) = 0;

    virtual void SetTextColor(RasterContext* context, RasterPixel color) = 0;
    virtual void SetBkMode(RasterContext* context, int mode) = 0;
    virtual void SetBkColor(RasterContext* context, RasterPixel color) = 0;

    /// Draws UTF-8 text (length in bytes, or -1 up to the terminating NUL) with the selected
    /// font, its top-left corner at the rectangle's top-left, clipped to the rectangle and the
    /// context. With `kRasterTextCalcRect` nothing is drawn and the rectangle's right and bottom
    /// receive the text's extent (the sum of the advances by the line height). Returns the
    /// height of the text; line feeds start new lines.
    virtual int DrawText(RasterContext* context, const char* text, int length, RasterRect* rect,
                         int flags) = 0;
};

/// The platform implementation every raster operation uses: the one built for this system
/// unless `RasterSetPlatform` installed another.
RasterPlatform* RasterGetPlatform();
/// The implementation built for this system (FreeType and fontconfig on Linux), made on first
/// use and never destroyed.
RasterPlatform* RasterBuiltInPlatform();
/// Replaces the platform implementation (not owned; null restores the built-in one). For the
/// window bindings and for tests; call it before any font or system bitmap exists.
void RasterSetPlatform(RasterPlatform* platform);
