// SPDX-License-Identifier: MIT
#include "IToggleButtonControl.h"

#include "IGraphics.h"

IToggleButtonControl::IToggleButtonControl(IAudioPlugin* plugin_, const IRECT& rect_, int paramIdx_,
                                           const IBitmapStrip& strip_, const IChannelBlend& blend_,
                                           bool toggle_)
    : IControl(plugin_, rect_, paramIdx_, blend_), strip(strip_), toggle(toggle_)
{}

// Option-clicks and buttons built with toggle false stop after the base handler. A right click
// opens the value prompt instead of flipping.
void IToggleButtonControl::MouseDown(int x, int y, const IMouseFlags& mod)
{
    IControl::MouseDown(x, y, mod);
    if (mod.A || !toggle)
        return;
    if (mod.R)
    {
        PromptForValue();
        return;
    }
    // Any value other than exactly clampLo flips to clampLo, including one that lies between the
    // clamps.
    if (rect.Contains(x, y))
        value = (value == clampLo) ? clampHi : clampLo;
    // Marked dirty even when the click fell outside and the value did not change.
    MarkDirty(true);
}

bool IToggleButtonControl::MouseDoubleClick(int x, int y, const IMouseFlags& mod)
{
    return toggle ? IControl::MouseDoubleClick(x, y, mod) : false;
}

bool IToggleButtonControl::Draw(IGraphics* g)
{
    return g->DrawBitmap(strip, rect, FrameForValue(), &blend);
}
