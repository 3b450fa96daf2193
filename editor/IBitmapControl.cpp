// SPDX-License-Identifier: MIT
#include "IBitmapControl.h"

#include "IGraphics.h"

#include <algorithm>

// Delegates with a rectangle of one frame's size: a 48 × 48 frame at (10, 20) gives (10, 20, 58,
// 68).
IBitmapControl::IBitmapControl(IAudioPlugin* plugin_, int x, int y, int paramIdx_,
                               const IBitmapStrip& strip_, const IChannelBlend& blend_)
    : IBitmapControl(plugin_, IRECT(x, y, x + strip_.FrameWidth(), y + strip_.FrameHeight()),
                     paramIdx_, strip_, blend_)
{}

IBitmapControl::IBitmapControl(IAudioPlugin* plugin_, const IRECT& rect_, int paramIdx_,
                               const IBitmapStrip& strip_, const IChannelBlend& blend_)
    : IControl(plugin_, rect_, paramIdx_, blend_), strip(strip_)
{}

int IBitmapControl::FrameForValue() const
{
    // A strip of fewer than two frames always shows frame 1 without reading the value; otherwise
    // the strip maps the value to a frame.
    return strip.N < 2 ? 1 : strip.FrameForValue(value);
}

bool IBitmapControl::Draw(IGraphics* g)
{
    // Draws the chosen frame into the control's whole rectangle with its blend, returning what
    // `DrawBitmap` returns.
    return g->DrawBitmap(strip, rect, FrameForValue(), &blend);
}
