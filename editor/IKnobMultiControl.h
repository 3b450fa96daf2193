// SPDX-License-Identifier: MIT
#pragma once

#include "IBitmapStrip.h"
#include "IKnobControl.h"

/// A knob drawn from a strip of pre-rendered positions, one frame per position.
class IKnobMultiControl : public IKnobControl
{
public:
    IKnobMultiControl(IAudioPlugin* plugin, int x, int y, int paramIdx, const IBitmapStrip& strip,
                      EDirection direction = kVertical, double gearing = 4.0,
                      const IChannelBlend& blend = IChannelBlend());

    bool Draw(IGraphics* graphics) override;

    /// The frame number (from 1) shown for the current value.
    int FrameForValue() const;
    const IBitmapStrip& GetStrip() const { return strip; }

private:
    IBitmapStrip strip;
};
