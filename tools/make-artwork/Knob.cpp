// SPDX-License-Identifier: MIT
#include "Knob.h"

#include "ArtworkLayout.h"
#include "Palette.h"

#include <cmath>

namespace artwork
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

double Radians(double degreesFromTop)
{
    // cairo measures angles from three o'clock.
    return (degreesFromTop - 90.0) * kPi / 180.0;
}

} // namespace

void DrawBlueCap(cairo_t* cr, double cx, double cy, double radius)
{
    using namespace palette;
    // A rim lit from the upper left and a slightly recessed top face.
    cairo_pattern_t* rim =
        cairo_pattern_create_linear(cx - radius, cy - radius, cx + radius, cy + radius);
    AddStop(rim, 0.0, kBlueLight);
    AddStop(rim, 1.0, kBlueDark);
    cairo_set_source(cr, rim);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);

    const double face = radius * 0.84;
    cairo_pattern_t* light = cairo_pattern_create_radial(cx - face * 0.35, cy - face * 0.45,
                                                         face * 0.1, cx, cy, face * 1.1);
    AddStop(light, 0.0, Mix(kBlueLight, kBlue, 0.3));
    AddStop(light, 1.0, Mix(kBlue, kBlueDark, 0.35));
    cairo_set_source(cr, light);
    cairo_arc(cr, cx, cy, face, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
}

double KnobAngle(double position)
{
    return -kKnobSweepDegrees / 2 + kKnobSweepDegrees * position;
}

void DrawKnob(cairo_t* cr, int size, double position)
{
    using namespace palette;
    const double s = size;
    const double c = s / 2;
    const double ringRadius = s * 0.445;
    const double ringWidth = std::max(2.5, s * 0.065);
    const double bodyRadius = s * 0.35;
    const double start = Radians(KnobAngle(0.0));
    const double angle = Radians(KnobAngle(position));

    // Value ring: the groove over the whole sweep, lit up to the pointer.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, ringWidth);
    SetColour(cr, kTrack);
    cairo_arc(cr, c, c, ringRadius, start, Radians(KnobAngle(1.0)));
    cairo_stroke(cr);
    SetColour(cr, kBlueGlow);
    cairo_arc(cr, c, c, ringRadius, start, std::max(angle, start + 1e-3));
    cairo_stroke(cr);

    // Soft shadow below and right of the cap, as from a light at the upper left.
    for (int i = 4; i >= 1; --i)
    {
        SetColour(cr, Colour{kShadow.r, kShadow.g, kShadow.b, 0.07});
        cairo_arc(cr, c + s * 0.012 * i, c + s * 0.02 * i, bodyRadius + i * 0.6, 0, 2 * kPi);
        cairo_fill(cr);
    }

    DrawBlueCap(cr, c, c, bodyRadius);

    cairo_set_line_width(cr, 1.0);
    SetColour(cr, Colour{kBlueDark.r, kBlueDark.g, kBlueDark.b, 0.8});
    cairo_arc(cr, c, c, bodyRadius - 0.5, 0, 2 * kPi);
    cairo_stroke(cr);

    // Pointer: a white line from near the centre to the rim, readable at any size.
    const double inner = bodyRadius * 0.28;
    const double outer = bodyRadius * 0.92;
    const double dx = std::cos(angle), dy = std::sin(angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(2.5, s * 0.06));
    SetColour(cr, Colour{kBlueDark.r, kBlueDark.g, kBlueDark.b, 0.5});
    cairo_move_to(cr, c + dx * inner + 0.6, c + dy * inner + 0.9);
    cairo_line_to(cr, c + dx * outer + 0.6, c + dy * outer + 0.9);
    cairo_stroke(cr);
    SetColour(cr, kHighlight);
    cairo_move_to(cr, c + dx * inner, c + dy * inner);
    cairo_line_to(cr, c + dx * outer, c + dy * outer);
    cairo_stroke(cr);
}

void PaintKnobStrip(Canvas& canvas, int size, int frames)
{
    PaintFrames(canvas, frames, [&](cairo_t* cr, int i) {
        DrawKnob(cr, size, frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0);
    });
}

} // namespace artwork
