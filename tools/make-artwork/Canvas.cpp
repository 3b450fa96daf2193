// SPDX-License-Identifier: MIT
#include "Canvas.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace artwork
{

// Takes the three low bytes as red, green and blue and scales each to 0 to 1; 0x2f74c8 gives red
// 0x2f / 255 = 47 / 255, about 0.184. Bits above the low 24 are ignored.
Colour Hex(unsigned rgb, double alpha)
{
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// Straight linear interpolation of all four components, alpha included: t = 0 gives a, t = 1 gives
// b, and t is not clamped, so values outside 0 to 1 extrapolate.
Colour Mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

void SetColour(cairo_t* cr, const Colour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void AddStop(cairo_pattern_t* p, double offset, const Colour& c)
{
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}

// Traces four quarter arcs clockwise from the top-right corner; cairo joins them with straight
// edges. The radius should not exceed half of w or h, or the arcs cross.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // Pi over two, one quarter turn in radians.
    const double kQuarter = 1.5707963267948966;
    // Starts a separate sub-path so the first arc is not joined by a line to whatever current
    // point the path already has.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kQuarter, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kQuarter);
    cairo_arc(cr, x + radius, y + h - radius, radius, kQuarter, 2 * kQuarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

void SetFont(cairo_t* cr, double size, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    // cairo_set_font_options copies the options into the context, so the temporary can be
    // destroyed right after.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double TextWidth(cairo_t* cr, const char* text)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Uses the advance rather than the ink width, so the result is the pen movement that
    // ShowSpacedText adds per letter.
    return e.x_advance;
}

double SpacedTextWidth(cairo_t* cr, const char* text, double spacing)
{
    size_t n = std::strlen(text);
    // Adds one gap between each pair of letters; "ZT" with spacing 1.5 gives the plain width plus
    // 1.5. strlen counts bytes, matching the byte-by-byte loop in ShowSpacedText.
    return TextWidth(cr, text) + (n > 1 ? spacing * static_cast<double>(n - 1) : 0.0);
}

void ShowSpacedText(cairo_t* cr, double x, double y, const char* text, double spacing)
{
    // A one-letter, null-terminated buffer lets each byte be shown on its own, so the extra
    // spacing can go after it.
    char letter[2] = {0, 0};
    for (const char* p = text; *p; ++p)
    {
        letter[0] = *p;
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, letter);
        x += TextWidth(cr, letter) + spacing;
    }
}

// Members are initialised in declaration order, so the surface exists before the context is
// created on it.
Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height),
      mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      mCr(cairo_create(mSurface))
{}

Canvas::~Canvas()
{
    // The context is destroyed before the surface it draws on.
    cairo_destroy(mCr);
    cairo_surface_destroy(mSurface);
}

namespace
{

// Releases the libpng structures and closes the file on every return from WritePng, including the
// return after a libpng error jump.
struct PngFile
{
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngFile()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
    }
};

/// cairo keeps colour premultiplied by alpha; PNG wants it straight.
void Unpremultiply(const uint32_t* in, int width, png_bytep out)
{
    for (int x = 0; x < width; ++x)
    {
        uint32_t p = in[x];
        unsigned a = p >> 24;
        unsigned c[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
        for (int k = 0; k < 3; ++k)
            out[4 * x + k] = static_cast<png_byte>(a == 0 ? 0 : (c[k] * 255 + a / 2) / a);
        out[4 * x + 3] = static_cast<png_byte>(a);
    }
}

} // namespace

bool Canvas::WritePng(const std::string& path, std::string& error) const
{
    // Makes pending drawing reach the pixel data before it is read.
    cairo_surface_flush(mSurface);
    if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS)
    {
        error = std::string("drawing failed: ") +
                cairo_status_to_string(cairo_surface_status(mSurface));
        return false;
    }
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    int stride = cairo_image_surface_get_stride(mSurface);
    // One row of 4 bytes per pixel, reused for every row.
    std::vector<png_byte> row(static_cast<size_t>(mWidth) * 4);

    PngFile f;
    f.file = std::fopen(path.c_str(), "wb");
    if (!f.file)
    {
        error = "cannot write " + path;
        return false;
    }
    // If the write struct cannot be created, info stays null and the check below reports both
    // failures.
    f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (f.png)
        f.info = png_create_info_struct(f.png);
    if (!f.info)
    {
        error = "out of memory writing " + path;
        return false;
    }
    // libpng jumps back here on any error during writing; returning false then lets the PngFile
    // destructor free everything.
    if (setjmp(png_jmpbuf(f.png)))
    {
        error = "cannot write " + path;
        return false;
    }
    png_init_io(f.png, f.file);
    png_set_IHDR(f.png, f.info, static_cast<png_uint_32>(mWidth), static_cast<png_uint_32>(mHeight),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(f.png, f.info);
    for (int y = 0; y < mHeight; ++y)
    {
        // Rows are addressed by the surface's stride, which can be larger than width times 4.
        Unpremultiply(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride),
                      mWidth, row.data());
        png_write_row(f.png, row.data());
    }
    png_write_end(f.png, nullptr);
    // Buffered bytes may not be written until the flush, so errors are checked only after it.
    if (std::fflush(f.file) != 0 || std::ferror(f.file))
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace artwork
