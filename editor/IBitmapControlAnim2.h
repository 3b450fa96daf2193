// SPDX-License-Identifier: MIT
#pragma once

#include "IBitmapControl.h"

#include <cstdint>

/// A bitmap strip animated by the clock while the editor is open: one pass through the frames
/// takes 1000 / speed milliseconds, optionally back again (ping-pong) and eased at both ends.
/// It is repainted only when its frame changes.
class IBitmapControlAnim2 : public IBitmapControl
{
public:
    IBitmapControlAnim2(IAudioPlugin* plugin, int x, int y, const IBitmapStrip& strip, double speed,
                        bool pingPong, bool eased, int frame = 0);

    bool Draw(IGraphics* graphics) override;
    bool NeedsRedraw() override;

    /// The frame index (from 0) the animation shows at time ms.
    int FrameAt(uint64_t ms) const;

private:
    double speed;
    bool pingPong;
    bool eased;
    int32_t frame;
    int32_t lastDrawnFrame = -1;
};
