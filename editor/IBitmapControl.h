// SPDX-License-Identifier: MIT
#pragma once

#include "IBitmapStrip.h"
#include "IControl.h"

/// Draws one frame of a bitmap strip, chosen by the value.
class IBitmapControl : public IControl
{
public:
    /// A control of the strip's frame size at (x, y).
    IBitmapControl(IAudioPlugin* plugin, int x, int y, int paramIdx, const IBitmapStrip& strip,
                   const IChannelBlend& blend = IChannelBlend());
    /// A control with its own rectangle (the background covers the whole editor).
    IBitmapControl(IAudioPlugin* plugin, const IRECT& rect, int paramIdx, const IBitmapStrip& strip,
                   const IChannelBlend& blend = IChannelBlend());

    bool Draw(IGraphics* graphics) override;

    /// The frame number (from 1) shown for the current value.
    int FrameForValue() const;
    const IBitmapStrip& GetStrip() const { return strip; }

protected:
    IBitmapStrip strip;
};
