// SPDX-License-Identifier: MIT
#pragma once

#include "Canvas.h"

/// The small bitmaps: each paints a whole canvas of the size ArtworkLayout.h gives it.
namespace artwork
{

/// Two frames: an empty dark well (off) and the well with a lit check mark (on).
void PaintCheckBox(Canvas& canvas);
/// The dark field behind a knob's value text.
void PaintValueField(Canvas& canvas);
/// A round button with a question mark.
void PaintHelpButton(Canvas& canvas);
/// A badge in which a wave gains its sub-octave, one frame per step of the animation.
void PaintLogo(Canvas& canvas, int frames);
/// The product name.
void PaintNamePlate(Canvas& canvas);

} // namespace artwork
