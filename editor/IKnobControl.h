// SPDX-License-Identifier: MIT
#pragma once

#include "IControl.h"

/// A control turned by dragging and the wheel. A full sweep takes `gearing` control heights
/// (or widths) of drag; shift or control gears it down ten times for fine adjustment.
class IKnobControl : public IControl
{
public:
    enum EDirection : int32_t
    {
        kVertical = 0,
        kHorizontal = 1
    };

    IKnobControl(IAudioPlugin* plugin, const IRECT& rect, int paramIdx,
                 EDirection direction = kVertical, double gearing = 4.0,
                 const IChannelBlend& blend = IChannelBlend());

    void MouseDrag(int x, int y, int dX, int dY, const IMouseFlags& mod) override;
    void MouseWheel(int x, int y, const IMouseFlags& mod, int delta) override;

    double GetGearing() const { return gearing; }

protected:
    EDirection direction;
    double gearing;
};
