// SPDX-License-Identifier: MIT
#pragma once

#include "RasterPlatform.h"

#include <cstring>
#include <memory>
#include <vector>

/// A platform whose glyphs are known exactly: code point c is a block 2 + c % 4 pixels wide and
/// one line high, with a half-covered column just left of its origin (an overhang). It draws
/// coverage as grey, so it expects white text, and it records what the font asked of it and
/// how many contexts were made; it can be told to refuse contexts.
class FakePlatform : public RasterPlatform
{
public:
    struct Font
    {
        int lineHeight;
        bool destroyed = false;
    };
    struct Context
    {
        std::vector<RasterPixel> pixels;
        int width;
        int height;
        Font* font = nullptr;
        RasterPixel textColor = 0;
        int bkMode = kRasterBkOpaque;
    };

    static int GlyphWidth(int cp) { return 2 + cp % 4; }

    RasterContext* CreateContext(int width, int height) override
    {
        if (refuseContexts)
            return nullptr;
        ++contextsMade;
        auto* c = new Context{std::vector<RasterPixel>(size_t(width) * height), width, height};
        return reinterpret_cast<RasterContext*>(c);
    }
    void DestroyContext(RasterContext* context) override { delete Of(context); }
    RasterPixel* ContextBits(RasterContext* context) override { return Of(context)->pixels.data(); }
    RasterPlatformFont* CreateFont(int height, int, int, int, int, bool, bool, bool, int, int, int,
                                   int, int, const char*) override
    {
        fonts.push_back(std::make_unique<Font>(Font{height}));
        return reinterpret_cast<RasterPlatformFont*>(fonts.back().get());
    }
    void DestroyFont(RasterPlatformFont* font) override
    {
        reinterpret_cast<Font*>(font)->destroyed = true;
    }
    static bool Destroyed(RasterPlatformFont* font)
    {
        return reinterpret_cast<Font*>(font)->destroyed;
    }
    RasterPlatformFont* SelectFont(RasterContext* context, RasterPlatformFont* font) override
    {
        Font* previous = Of(context)->font;
        Of(context)->font = reinterpret_cast<Font*>(font);
        return reinterpret_cast<RasterPlatformFont*>(previous);
    }
    int TextLineHeight(RasterContext* context) override
    {
        return Of(context)->font ? Of(context)->font->lineHeight : 0;
    }
    void SetTextColor(RasterContext* context, RasterPixel color) override
    {
        Of(context)->textColor = color;
    }
    void SetBkMode(RasterContext* context, int mode) override { Of(context)->bkMode = mode; }
    void SetBkColor(RasterContext*, RasterPixel) override {}

    // Single-line text only, which is all the font asks for.
    int DrawText(RasterContext* context, const char* text, int length, RasterRect* rect,
                 int flags) override
    {
        Context* c = Of(context);
        const int lh = c->font ? c->font->lineHeight : 0;
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        const size_t n = length < 0 ? std::strlen(text) : size_t(length);
        // The font draws one code point at a time; read it as UTF-8 the simple way.
        int cp = p[0];
        if (n == 2)
            cp = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        else if (n == 3)
            cp = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        else if (n == 4)
            cp = ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                 (p[3] & 0x3F);
        const int w = GlyphWidth(cp);
        if (flags & kRasterTextCalcRect)
        {
            ++measures;
            rect->right = rect->left + w;
            rect->bottom = rect->top + lh;
            return lh;
        }
        ++draws;
        lastDrawLeft = rect->left;
        whiteText = whiteText && c->textColor == 0xFFFFFFFFu && c->bkMode == kRasterBkTransparent;
        for (int y = rect->top; y < rect->top + lh && y < c->height; ++y)
            for (int x = rect->left - 1; x < rect->left + w && x < c->width; ++x)
                if (x >= 0)
                {
                    const int cov = x < rect->left ? 128 : 255;
                    c->pixels[size_t(y) * c->width + x] = RasterRGBA(cov, cov, cov, 255);
                }
        return lh;
    }

    /// Kept until the platform goes, so that a test can see whether a font was destroyed.
    std::vector<std::unique_ptr<Font>> fonts;
    int measures = 0;
    int draws = 0;
    int lastDrawLeft = -1;
    bool whiteText = true;
    /// Contexts made so far; while refuseContexts is set, none can be made (memory ran out).
    int contextsMade = 0;
    bool refuseContexts = false;

private:
    static Context* Of(RasterContext* c) { return reinterpret_cast<Context*>(c); }
};

/// The fake platform, installed as the process's raster platform on first use (a test program
/// that draws through it has no other).
inline FakePlatform& InstalledFakePlatform()
{
    static FakePlatform* platform = [] {
        auto* p = new FakePlatform;
        RasterSetPlatform(p);
        return p;
    }();
    return *platform;
}
