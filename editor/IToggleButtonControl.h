// SPDX-License-Identifier: MIT
#pragma once

#include "IBitmapStrip.h"
#include "IControl.h"

/// A check box: two frames (off, on); a click inside flips the value between the clamps.
class IToggleButtonControl : public IControl
{
public:
    IToggleButtonControl(IAudioPlugin* plugin, const IRECT& rect, int paramIdx,
                         const IBitmapStrip& strip, const IChannelBlend& blend = IChannelBlend(),
                         bool toggle = true);

    void MouseDown(int x, int y, const IMouseFlags& mod) override;
    bool MouseDoubleClick(int x, int y, const IMouseFlags& mod) override;
    bool Draw(IGraphics* graphics) override;

    /// Frame 2 only when the value is exactly the upper clamp.
    int FrameForValue() const { return value == clampHi ? 2 : 1; }

private:
    IBitmapStrip strip;
    bool toggle;
};
