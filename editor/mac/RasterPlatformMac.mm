// SPDX-License-Identifier: MIT
// The raster layer's platform on macOS: contexts are CoreGraphics bitmap contexts over
// pixels in the raster layer's own format, fonts are CoreText fonts.
#import <Foundation/Foundation.h>

#include "RasterContextState.h"
#include "RasterPlatform.h"

#include <CoreGraphics/CoreGraphics.h>
#include <CoreText/CoreText.h>

#include <algorithm>
#include <cmath>
#include <string>

struct RasterContext : RasterContextState
{
    CGContextRef cg = nullptr;
};

struct RasterPlatformFont
{
    CTFontRef font = nullptr;
    int ascent = 0; // pixels above the baseline
    int lineHeight = 0;
    bool antialiased = true;
};

namespace
{
/// Fonts of 700 or more are bold, as the usual font-creation call counts weights.
constexpr int kBoldWeight = 700;

void SetFill(CGContextRef cg, RasterPixel p)
{
    CGContextSetRGBFillColor(cg, RasterRed(p) / 255.0, RasterGreen(p) / 255.0,
                             RasterBlue(p) / 255.0, 1.0);
}

class RasterPlatformMac final : public RasterPlatform
{
public:
    RasterContext* CreateContext(int width, int height) override
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef cg =
            CGBitmapContextCreate(nullptr, static_cast<size_t>(width), static_cast<size_t>(height),
                                  8, static_cast<size_t>(width) * 4, space,
                                  kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
        if (!cg)
            return nullptr;
        RasterContext* context = new RasterContext;
        context->cg = cg;
        context->width = width;
        context->height = height;
        return context;
    }

    void DestroyContext(RasterContext* context) override
    {
        if (!context)
            return;
        CGContextRelease(context->cg);
        delete context;
    }

    RasterPixel* ContextBits(RasterContext* context) override
    {
        return context ? static_cast<RasterPixel*>(CGBitmapContextGetData(context->cg)) : nullptr;
    }

    RasterPlatformFont* CreateFont(int height, int width, int escapement, int orientation,
                                   int weight, bool italic, bool underline, bool strikeOut,
                                   int charSet, int outputPrecision, int clipPrecision, int quality,
                                   int pitch, const char* faceName) override
    {
        (void)escapement;
        (void)orientation;
        (void)underline;
        (void)strikeOut;
        (void)charSet;
        (void)outputPrecision;
        (void)clipPrecision;
        (void)pitch;
        const int size = std::abs(height != 0 ? height : width);
        if (size == 0 || !faceName)
            return nullptr;
        CFStringRef name = CFStringCreateWithCString(nullptr, faceName, kCFStringEncodingUTF8);
        if (!name)
            return nullptr;
        CTFontRef font = CTFontCreateWithName(name, size, nullptr);
        CFRelease(name);
        if (!font)
            return nullptr;
        CTFontSymbolicTraits traits = 0;
        if (weight >= kBoldWeight)
            traits |= kCTFontBoldTrait;
        if (italic)
            traits |= kCTFontItalicTrait;
        if (traits)
        {
            // A face without the style keeps its plain form rather than failing.
            CTFontRef styled =
                CTFontCreateCopyWithSymbolicTraits(font, size, nullptr, traits, traits);
            if (styled)
            {
                CFRelease(font);
                font = styled;
            }
        }
        RasterPlatformFont* made = new RasterPlatformFont;
        made->font = font;
        made->ascent = static_cast<int>(std::ceil(CTFontGetAscent(font)));
        made->lineHeight = static_cast<int>(
            std::ceil(CTFontGetAscent(font) + CTFontGetDescent(font) + CTFontGetLeading(font)));
        made->antialiased = quality != kRasterQualityNonAntialiased;
        return made;
    }

    void DestroyFont(RasterPlatformFont* font) override
    {
        if (!font)
            return;
        CFRelease(font->font);
        delete font;
    }

    RasterPlatformFont* SelectFont(RasterContext* context, RasterPlatformFont* font) override
    {
        if (!context)
            return nullptr;
        RasterPlatformFont* previous = context->font;
        context->font = font;
        return previous;
    }

    int TextLineHeight(RasterContext* context) override
    {
        return context && context->font ? context->font->lineHeight : 0;
    }

    void SetTextColor(RasterContext* context, RasterPixel color) override
    {
        if (context)
            context->textColor = color;
    }

    void SetBkMode(RasterContext* context, int mode) override
    {
        if (context)
            context->bkMode = mode;
    }

    void SetBkColor(RasterContext* context, RasterPixel color) override
    {
        if (context)
            context->bkColor = color;
    }

    int DrawText(RasterContext* context, const char* text, int length, RasterRect* rect,
                 int flags) override
    {
        if (!context || !context->font || !text || !rect)
            return 0;
        const std::string all = length < 0 ? std::string(text) : std::string(text, length);
        const RasterPlatformFont* font = context->font;
        const bool measure = (flags & kRasterTextCalcRect) != 0;
        // CoreGraphics counts rows from the bottom; the raster layer from the top.
        const CGRect clip = CGRectMake(rect->left, context->height - rect->bottom,
                                       rect->right - rect->left, rect->bottom - rect->top);
        if (!measure)
        {
            CGContextSaveGState(context->cg);
            CGContextClipToRect(context->cg, clip);
            if (context->bkMode == kRasterBkOpaque)
            {
                SetFill(context->cg, context->bkColor);
                CGContextFillRect(context->cg, clip);
            }
            SetFill(context->cg, context->textColor);
            CGContextSetShouldAntialias(context->cg, font->antialiased);
            CGContextSetTextMatrix(context->cg, CGAffineTransformIdentity);
        }
        NSDictionary* attributes = [NSDictionary
            dictionaryWithObjectsAndKeys:(id)font->font, (id)kCTFontAttributeName,
                                         [NSNumber numberWithBool:YES],
                                         (id)kCTForegroundColorFromContextAttributeName, nil];
        double widest = 0;
        int lines = 0;
        size_t start = 0;
        while (start <= all.size())
        {
            size_t end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            NSString* line = [[NSString alloc] initWithBytes:all.data() + start
                                                      length:end - start
                                                    encoding:NSUTF8StringEncoding];
            if (line)
            {
                NSAttributedString* attributed =
                    [[NSAttributedString alloc] initWithString:line attributes:attributes];
                CTLineRef ctLine =
                    CTLineCreateWithAttributedString((CFAttributedStringRef)attributed);
                widest =
                    std::max(widest, CTLineGetTypographicBounds(ctLine, nullptr, nullptr, nullptr));
                if (!measure)
                {
                    const int baseline = rect->top + lines * font->lineHeight + font->ascent;
                    CGContextSetTextPosition(context->cg, rect->left, context->height - baseline);
                    CTLineDraw(ctLine, context->cg);
                }
                CFRelease(ctLine);
                [attributed release];
                [line release];
            }
            ++lines;
            start = end + 1;
        }
        const int height = lines * font->lineHeight;
        if (measure)
        {
            rect->right = rect->left + static_cast<int>(std::ceil(widest));
            rect->bottom = rect->top + height;
        }
        else
        {
            CGContextRestoreGState(context->cg);
        }
        return height;
    }
};
} // namespace

RasterPlatform* RasterBuiltInPlatform()
{
    static RasterPlatformMac platform;
    return &platform;
}
