// SPDX-License-Identifier: MIT
#include "Widgets.h"

#include "Knob.h"
#include "Palette.h"

#include <cmath>

namespace artwork
{

using namespace palette;

namespace
{

// Pi, for full-circle arcs.
constexpr double kPi = 3.14159265358979323846;

/// A recessed dark rounded rectangle: shadowed at the top, catching light at the bottom edge.
void DrawWell(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // A light copy one pixel lower is painted first; the dark fill covers all of it but its bottom
    // row, which stays visible as a highlight under the well.
    SetColour(cr, Colour{1, 1, 1, 0.85});
    RoundedRect(cr, x, y + 1, w, h, radius);
    cairo_fill(cr);
    // The gradient runs top to bottom: darkened well colour at the top, plain well colour by 35 %,
    // lighter at the bottom, which makes the well look sunken.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, y, 0, y + h);
    AddStop(fill, 0.0, Mix(kWell, Hex(0x000000), 0.35));
    AddStop(fill, 0.35, kWell);
    AddStop(fill, 1.0, kWellLight);
    cairo_set_source(cr, fill);
    RoundedRect(cr, x, y, w, h, radius);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

/// A raised blue disc, lit like the knob caps.
void DrawBlueDisc(cairo_t* cr, double cx, double cy, double radius)
{
    // The shadow sits 0.6 down-right and 1.2 down, slightly larger than the cap, matching light
    // from the upper left.
    SetColour(cr, Colour{kShadow.r, kShadow.g, kShadow.b, 0.18});
    cairo_arc(cr, cx + 0.6, cy + 1.2, radius + 0.4, 0, 2 * kPi);
    cairo_fill(cr);
    DrawBlueCap(cr, cx, cy, radius);
}

} // namespace

void PaintCheckBox(Canvas& canvas)
{
    // The canvas width is the frame side; PaintFrames gives each of the two frames half the
    // height, so the canvas should be one square wide and two tall.
    const double s = canvas.Width();
    PaintFrames(canvas, 2, [&](cairo_t* cr, int frame) {
        // Inset 2 pixels each side; the height is one pixel less than the width so the highlight
        // row beneath the well still fits.
        DrawWell(cr, 2, 2, s - 4, s - 5, 4);
        if (frame == 0)
            return;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Check mark corners as fractions of the side; with s = 20 they are (5.4, 10), (8.8, 13.6)
        // and (14.8, 6).
        const double pts[3][2] = {{s * 0.27, s * 0.5}, {s * 0.44, s * 0.68}, {s * 0.74, s * 0.3}};
        // A wide faint stroke under the mark reads as the glow of a lit indicator.
        const double widths[2] = {s * 0.3, s * 0.13};
        const Colour colours[2] = {Colour{kBlueGlow.r, kBlueGlow.g, kBlueGlow.b, 0.25},
                                   Mix(kBlueGlow, kHighlight, 0.25)};
        // The wide faint stroke is drawn first and the narrow bright one over it.
        for (int k = 0; k < 2; ++k)
        {
            cairo_set_line_width(cr, widths[k]);
            SetColour(cr, colours[k]);
            cairo_move_to(cr, pts[0][0], pts[0][1]);
            cairo_line_to(cr, pts[1][0], pts[1][1]);
            cairo_line_to(cr, pts[2][0], pts[2][1]);
            cairo_stroke(cr);
        }
    });
}

void PaintValueField(Canvas& canvas)
{
    cairo_t* cr = canvas.Context();
    // One pixel is kept free at the bottom for the well's highlight row.
    DrawWell(cr, 0, 0, canvas.Width(), canvas.Height() - 1, 3);
}

void PaintHelpButton(Canvas& canvas)
{
    cairo_t* cr = canvas.Context();
    const double s = canvas.Width();
    // The centre is half a pixel up and left of the canvas middle and the radius 1.5 pixels short,
    // leaving room for the shadow: with s = 20 the disc centre is 9.5, radius 8.5, and the shadow
    // reaches 9.5 + 1.2 + 8.9 = 19.6, inside the canvas.
    DrawBlueDisc(cr, s / 2 - 0.5, s / 2 - 0.5, s / 2 - 1.5);
    SetFont(cr, s * 0.62, true);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "?", &e);
    SetColour(cr, kHighlight);
    // Centres the glyph's ink box on the disc centre by removing the bearings and half the ink
    // size.
    cairo_move_to(cr, s / 2 - 0.5 - e.x_bearing - e.width / 2,
                  s / 2 - 0.5 - e.y_bearing - e.height / 2);
    cairo_show_text(cr, "?");
}

void PaintLogo(Canvas& canvas, int frames)
{
    const double s = canvas.Width();
    PaintFrames(canvas, frames, [&](cairo_t* cr, int frame) {
        const double c = s / 2;
        const double radius = s / 2 - 1.5;
        // How much of the octave below the wave carries: none in the first frame, all
        // in the last; the editor plays the frames forth and back.
        const double sub = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 1.0;

        SetColour(cr, Colour{kShadow.r, kShadow.g, kShadow.b, 0.2});
        cairo_arc(cr, c + 0.5, c + 1, radius + 0.5, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_t* badge = cairo_pattern_create_linear(0, 0, 0, s);
        AddStop(badge, 0.0, Hex(0x34404f));
        AddStop(badge, 1.0, Hex(0x141a22));
        cairo_set_source(cr, badge);
        cairo_arc(cr, c, c, radius, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(badge);
        cairo_set_line_width(cr, 1.0);
        // The rim brightens from the plain blue to the glow colour as the sub-octave grows.
        SetColour(cr, Mix(kBlue, kBlueGlow, sub));
        cairo_arc(cr, c, c, radius - 0.5, 0, 2 * kPi);
        cairo_stroke(cr);

        const double half = radius * 0.72;
        const double amplitude = radius * 0.42;
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        SetColour(cr, Mix(Hex(0x9fc9ff), kHighlight, 0.3));
        // 48 steps give 49 points along the wave.
        const int steps = 48;
        for (int i = 0; i <= steps; ++i)
        {
            double u = static_cast<double>(i) / steps;
            // At sub = 0 this is two cycles of a sine; at sub = 1 the two cycles shrink to 0.55
            // and a one-cycle sine of 0.75 is added, so the peak can reach 0.55 + 0.75 = 1.3.
            double y =
                (1.0 - 0.45 * sub) * std::sin(2 * kPi * 2 * u) + 0.75 * sub * std::sin(2 * kPi * u);
            double px = c - half + 2 * half * u;
            // Dividing by 1.3 keeps the curve within the amplitude at sub = 1; y is subtracted
            // because cairo's y axis points down.
            double py = c - amplitude * y / 1.3;
            if (i == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        cairo_stroke(cr);
    });
}

void PaintNamePlate(Canvas& canvas)
{
    cairo_t* cr = canvas.Context();
    // Fixed left margin; the three lines sit on baselines 15, 41 and 54.
    const double x = 3;
    SetFont(cr, 11, true);
    SetColour(cr, kBlue);
    ShowSpacedText(cr, x + 1, 15, "ZT", 1.5);
    SetFont(cr, 27, true);
    SetColour(cr, kInk);
    cairo_move_to(cr, x, 41);
    cairo_show_text(cr, "Subra");
    SetFont(cr, 7.5, true);
    SetColour(cr, kCaption);
    ShowSpacedText(cr, x + 1, 54, "BASS ENHANCER", 0.9);
}

} // namespace artwork
