// SPDX-License-Identifier: MIT
#include "Figures.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace figures
{

namespace
{

constexpr double kWidth = 432, kHeight = 216; // points: six inches by three
// Margins in points around the plot area.
constexpr double kLeft = 44, kRight = 12, kTop = 12, kBottom = 32;
// Ends of the logarithmic frequency axis.
constexpr double kLowHz = 20, kHighHz = 700;
// Height of the level axis in dB, counted down from the top line.
constexpr double kRangeDb = 70;

struct Axes
{
    // The level at the top edge of the plot, a multiple of 10 derived from the peak.
    double topDb;
    double X(double hz) const
    {
        // Logarithmic position: 20 Hz maps to 44, 700 Hz to 420, and 100 Hz to 44 + (log 5 / log
        // 35) * 376, about 214.
        double u = std::log10(hz / kLowHz) / std::log10(kHighHz / kLowHz);
        return kLeft + u * (kWidth - kLeft - kRight);
    }
    double Y(double db) const
    {
        // Levels more than 70 dB below the top are clamped to the bottom edge, so very quiet bins
        // stay on the plot. With topDb = -10, -45 dB gives u = 0.5 and y = 98.
        double u = (topDb - std::max(db, topDb - kRangeDb)) / kRangeDb;
        return kTop + u * (kHeight - kTop - kBottom);
    }
};

void Font(cairo_t* cr, double size)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// align 0 puts the text's start at x, 0.5 centres it and 1 ends it at x, measured by its advance.
void Text(cairo_t* cr, double x, double y, const char* text, double align)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, x - e.x_advance * align, y);
    cairo_show_text(cr, text);
}

void TracePath(cairo_t* cr, const Axes& a, const Spectrum& s)
{
    bool started = false;
    // Bin 0 is skipped, since 0 Hz has no place on a log axis.
    for (size_t k = 1; k < s.db.size(); ++k)
    {
        double hz = k * s.binHz;
        // Bins outside the plotted range are left out; the first bin inside starts the path, and
        // if none is inside no path is made.
        if (hz < kLowHz || hz > kHighHz)
            continue;
        if (!started)
            cairo_move_to(cr, a.X(hz), a.Y(s.db[k]));
        else
            cairo_line_to(cr, a.X(hz), a.Y(s.db[k]));
        started = true;
    }
}

bool Finish(cairo_surface_t* surface, cairo_t* cr, const std::string& path, std::string& error)
{
    // The context is released first, then finishing the surface writes the PDF; the status is read
    // after finishing so write errors show up before the surface is destroyed.
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace

bool PlotSpectra(const Spectrum& dry, const Spectrum& wet, const std::string& pdfPath,
                 std::string& error)
{
    // Starts the peak at -200 dB, which stays the value when both spectra are empty.
    double peak = -200;
    for (const Spectrum* s : {&dry, &wet})
        for (double v : s->db)
            peak = std::max(peak, v);
    // Rounds the peak up to a multiple of 10: a peak of -13.2 dB puts the top line at -10.
    Axes a{std::ceil(peak / 10) * 10};

    // Creation errors are not checked here; they surface in the status Finish reads.
    cairo_surface_t* surface = cairo_pdf_surface_create(pdfPath.c_str(), kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);

    // Grid and axis labels.
    cairo_set_line_width(cr, 0.4);
    Font(cr, 7.5);
    const double ticks[] = {20, 30, 50, 100, 200, 300, 500};
    for (double hz : ticks)
    {
        cairo_set_source_rgb(cr, 0.85, 0.86, 0.88);
        cairo_move_to(cr, a.X(hz), kTop);
        cairo_line_to(cr, a.X(hz), kHeight - kBottom);
        cairo_stroke(cr);
        char label[16];
        std::snprintf(label, sizeof label, hz >= 1000 ? "%.0fk" : "%.0f",
                      hz >= 1000 ? hz / 1000 : hz);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        Text(cr, a.X(hz), kHeight - kBottom + 10, label, 0.5);
    }
    // One grid line and label per 10 dB, eight lines over the 70 dB range.
    for (double db = a.topDb; db >= a.topDb - kRangeDb; db -= 10)
    {
        cairo_set_source_rgb(cr, 0.85, 0.86, 0.88);
        cairo_move_to(cr, kLeft, a.Y(db));
        cairo_line_to(cr, kWidth - kRight, a.Y(db));
        cairo_stroke(cr);
        char label[16];
        std::snprintf(label, sizeof label, "%.0f", db);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        Text(cr, kLeft - 4, a.Y(db) + 2.5, label, 1.0);
    }
    Font(cr, 8);
    Text(cr, (kLeft + kWidth - kRight) / 2, kHeight - 6, "frequency (Hz)", 0.5);
    cairo_save(cr);
    // Moves to the left margin at the vertical middle of the plot and turns a quarter turn so the
    // label reads bottom to top.
    cairo_translate(cr, 11, (kTop + kHeight - kBottom) / 2);
    cairo_rotate(cr, -M_PI / 2);
    Text(cr, 0, 0, "level (dB re full scale)", 0.5);
    cairo_restore(cr);

    // The input as a grey area, the processed sound as a blue line over it.
    cairo_rectangle(cr, kLeft, kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom);
    // Clips to the plot area so the curves stay inside the axes.
    cairo_clip(cr);
    TracePath(cr, a, dry);
    // Closes the input's outline along the bottom edge: -1000 dB clamps to the bottom, from the
    // right end back to the left.
    cairo_line_to(cr, a.X(kHighHz), a.Y(-1000));
    cairo_line_to(cr, a.X(kLowHz), a.Y(-1000));
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.78, 0.80, 0.84);
    cairo_fill(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.1);
    cairo_set_source_rgb(cr, 0.18, 0.45, 0.78);
    // Traced after the fill so the processed line lies over the grey area.
    TracePath(cr, a, wet);
    cairo_stroke(cr);
    // Clipping is lifted so the legend can be drawn on top.
    cairo_reset_clip(cr);

    // Legend.
    const double lx = kWidth - kRight - 118, ly = kTop + 8;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, lx - 6, ly - 6, 118, 30);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.78, 0.80, 0.84);
    cairo_rectangle(cr, lx, ly - 3, 14, 6);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.18, 0.45, 0.78);
    cairo_move_to(cr, lx, ly + 14);
    cairo_line_to(cr, lx + 14, ly + 14);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    Font(cr, 7.5);
    Text(cr, lx + 20, ly + 2.5, "input", 0);
    Text(cr, lx + 20, ly + 16.5, "through ZT Subra", 0);

    return Finish(surface, cr, pdfPath, error);
}

bool PngToPdf(const std::string& pngPath, const std::string& pdfPath, double widthPoints,
              std::string& error)
{
    // cairo returns an error surface rather than null when reading fails, so the status is checked
    // and the surface still destroyed.
    cairo_surface_t* image = cairo_image_surface_create_from_png(pngPath.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        error = "cannot read " + pngPath;
        cairo_surface_destroy(image);
        return false;
    }
    double w = cairo_image_surface_get_width(image);
    double h = cairo_image_surface_get_height(image);
    // Scales the image to the requested width and keeps its aspect: a 600-pixel image at 432
    // points gives 0.72, and the page is 0.72 times the image height tall.
    double scale = widthPoints / w;
    cairo_surface_t* surface = cairo_pdf_surface_create(pdfPath.c_str(), widthPoints, h * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, 0, 0);
    // Keep the pixels crisp when the viewer zooms in.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    // The source pattern set on the context holds its own reference, so only this function's
    // reference to the image is released here.
    cairo_surface_destroy(image);
    return Finish(surface, cr, pdfPath, error);
}

} // namespace figures
