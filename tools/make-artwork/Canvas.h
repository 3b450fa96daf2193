// SPDX-License-Identifier: MIT
#pragma once

#include <cairo.h>

#include <string>

namespace artwork
{

/// An opaque or translucent colour, components 0 to 1.
struct Colour
{
    double r, g, b, a = 1.0;
};

/// 0xRRGGBB with an optional alpha.
Colour Hex(unsigned rgb, double alpha = 1.0);
/// Mixes `t` of `b` into `a`.
Colour Mix(const Colour& a, const Colour& b, double t);

void SetColour(cairo_t* cr, const Colour& c);
void AddStop(cairo_pattern_t* p, double offset, const Colour& c);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

/// Selects the face every bitmap uses, with hinting off so that the output does not depend on
/// the machine's font configuration beyond the face itself.
void SetFont(cairo_t* cr, double size, bool bold);
double TextWidth(cairo_t* cr, const char* text);
/// Draws `text` with its left edge at x and its baseline at y, `spacing` pixels between letters.
void ShowSpacedText(cairo_t* cr, double x, double y, const char* text, double spacing);
double SpacedTextWidth(cairo_t* cr, const char* text, double spacing);

/// A drawing surface in cairo's premultiplied ARGB, written out as 8-bit RGBA PNG.
class Canvas
{
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Context() const { return mCr; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    /// Writes the image without time stamps or text chunks, so equal drawings give equal files.
    /// Returns false with a message in `error` when the file cannot be written.
    bool WritePng(const std::string& path, std::string& error) const;

private:
    int mWidth, mHeight;
    cairo_surface_t* mSurface;
    cairo_t* mCr;
};

/// Draws `frames` frames stacked vertically: `paint` is called once per frame with the origin
/// moved to the frame's top-left corner and drawing clipped to it.
template <typename Paint>
void PaintFrames(Canvas& canvas, int frames, Paint paint)
{
    cairo_t* cr = canvas.Context();
    int frameHeight = canvas.Height() / frames;
    for (int i = 0; i < frames; ++i)
    {
        cairo_save(cr);
        cairo_translate(cr, 0, i * frameHeight);
        cairo_rectangle(cr, 0, 0, canvas.Width(), frameHeight);
        cairo_clip(cr);
        cairo_new_path(cr);
        paint(cr, i);
        cairo_restore(cr);
    }
}

} // namespace artwork
