// SPDX-License-Identifier: MIT
#include "IKnobControl.h"

#include "IGraphics.h"
#include "IKnobMultiControl.h"

#include <algorithm>
#include <cstdlib>

namespace
{
/// Shift or control divides every movement by this.
constexpr double kFineFactor = 10.0;
/// Value change per wheel step, coarse and fine.
constexpr double kWheelStep = 0.01;
constexpr double kWheelStepFine = 0.001;
} // namespace

IKnobControl::IKnobControl(IAudioPlugin* plugin_, const IRECT& rect_, int paramIdx_,
                           EDirection direction_, double gearing_, const IChannelBlend& blend_)
    : IControl(plugin_, rect_, paramIdx_, blend_), direction(direction_), gearing(gearing_)
{}

void IKnobControl::MouseDrag(int /*x*/, int /*y*/, int dX, int dY, const IMouseFlags& mod)
{
    const double g = (mod.S || mod.C) ? kFineFactor * gearing : gearing;
    // A zero-sized knob would divide by zero; MarkDirty pulls the NaN back to the lower clamp,
    // so leave the value alone instead.
    if (direction == kVertical)
    {
        if (rect.T != rect.B)
            value += static_cast<double>(dY) / (rect.T - rect.B) / g;
    }
    else if (std::abs(dX) > std::abs(dY))
    {
        if (rect.R != rect.L)
            value += static_cast<double>(dX) / (rect.R - rect.L) / g;
    }
    else if (rect.L != rect.R)
    {
        value += static_cast<double>(dY) / (rect.L - rect.R) / g;
    }
    MarkDirty(true);
}

void IKnobControl::MouseWheel(int /*x*/, int /*y*/, const IMouseFlags& mod, int delta)
{
    value += delta * ((mod.S || mod.C) ? kWheelStepFine : kWheelStep);
    MarkDirty(true);
}

IKnobMultiControl::IKnobMultiControl(IAudioPlugin* plugin_, int x, int y, int paramIdx_,
                                     const IBitmapStrip& strip_, EDirection direction_,
                                     double gearing_, const IChannelBlend& blend_)
    : IKnobControl(plugin_, IRECT(x, y, x + strip_.FrameWidth(), y + strip_.FrameHeight()),
                   paramIdx_, direction_, gearing_, blend_),
      strip(strip_)
{}

int IKnobMultiControl::FrameForValue() const
{
    return strip.FrameForValue(value);
}

bool IKnobMultiControl::Draw(IGraphics* g)
{
    return g->DrawBitmap(strip, rect, FrameForValue(), &blend);
}
