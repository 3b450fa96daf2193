// SPDX-License-Identifier: MIT
#pragma once

#include "RasterPlatform.h"

#include <string>

/// The raster platform on Linux: contexts are plain pixel buffers, fonts are FreeType faces
/// found through fontconfig, so that any face name (the editor's "Tahoma" and "Monaco")
/// resolves to an installed face. Bold and italic come from the matching face when one is
/// installed and are synthesized otherwise. Glyphs are antialiased unless the non-antialiased
/// quality is asked for. Escapement, underline and strike-out are not drawn.
///
/// Contexts: main thread only. Fonts: any thread (face creation is serialized).
class RasterPlatformFreeType : public RasterPlatform
{
public:
    RasterContext* CreateContext(int width, int height) override;
    void DestroyContext(RasterContext* context) override;
    RasterPixel* ContextBits(RasterContext* context) override;

    RasterPlatformFont* CreateFont(int height, int width, int escapement, int orientation,
                                   int weight, bool italic, bool underline, bool strikeOut,
                                   int charSet, int outputPrecision, int clipPrecision, int quality,
                                   int pitch, const char* faceName) override;
    void DestroyFont(RasterPlatformFont* font) override;

    RasterPlatformFont* SelectFont(RasterContext* context, RasterPlatformFont* font) override;
    int TextLineHeight(RasterContext* context) override;
    void SetTextColor(RasterContext* context, RasterPixel color) override;
    void SetBkMode(RasterContext* context, int mode) override;
    void SetBkColor(RasterContext* context, RasterPixel color) override;
    int DrawText(RasterContext* context, const char* text, int length, RasterRect* rect,
                 int flags) override;

    /// The file of the face a font was made from (for diagnostics and tests).
    static std::string FontFile(const RasterPlatformFont* font);
    /// Whether bold or italic had to be synthesized because no such face is installed.
    static bool IsSyntheticBold(const RasterPlatformFont* font);
    static bool IsSyntheticItalic(const RasterPlatformFont* font);
};
