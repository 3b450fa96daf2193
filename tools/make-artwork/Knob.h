// SPDX-License-Identifier: MIT
#pragma once

#include "Canvas.h"

namespace artwork
{

/// Draws one knob `size` pixels square at the origin, turned to `position` (0 = lowest value,
/// 1 = highest): a value ring lit from the lowest position up to the pointer, a blue cap with a
/// drop shadow and a white pointer line. Everything outside the ring stays transparent.
void DrawKnob(cairo_t* cr, int size, double position);

/// The blue cap of the knobs, also used for the help button: radius pixels around (cx, cy).
void DrawBlueCap(cairo_t* cr, double cx, double cy, double radius);

/// The pointer's angle in degrees clockwise from twelve o'clock at `position`.
double KnobAngle(double position);

/// A strip of `frames` knob frames at evenly spaced positions, first frame lowest.
void PaintKnobStrip(Canvas& canvas, int size, int frames);

} // namespace artwork
