// SPDX-License-Identifier: MIT
#include "IBitmapControlAnim2.h"

#include "IGraphics.h"

#include <algorithm>
#include <cmath>

IBitmapControlAnim2::IBitmapControlAnim2(IAudioPlugin* plugin_, int x, int y,
                                         const IBitmapStrip& strip_, double speed_, bool pingPong_,
                                         bool eased_, int frame_)
    : IBitmapControl(plugin_, x, y, -1, strip_), speed(speed_), pingPong(pingPong_), eased(eased_),
      frame(frame_)
{}

int IBitmapControlAnim2::FrameAt(uint64_t ms) const
{
    const int frames = strip.N;
    // One pass lasts 1000 / speed milliseconds, cut to whole milliseconds, so speed 4 gives 250. A
    // zero, negative or very small speed, a pass too long to count, or fewer than two frames keeps
    // frame 0.
    const double passMs = speed > 0.0 ? std::trunc(1000.0 / speed) : 0.0;
    if (frames < 2 || !(passMs >= 1.0) || passMs > 1e12)
        return 0;
    const uint64_t period = static_cast<uint64_t>(passMs);
    const uint64_t cycle = pingPong ? 2 * period : period;
    const double t = static_cast<double>(ms % cycle);
    // The frame follows the fraction of the cycle elapsed. In ping-pong the second pass gives k
    // from frames upward, and the code below mirrors it: with 10 frames, 250 ms and t = 300, k is
    // 12 and frame 7 is shown.
    int k = static_cast<int>(t / passMs * frames);
    if (eased)
    {
        const double span = frames - 1;
        k = static_cast<int>((std::cos(k / span * M_PI + M_PI) + 1.0) * 0.5 * span);
    }
    if (k >= frames)
        k = 2 * frames - 1 - k;
    return std::clamp(k, 0, frames - 1);
}

bool IBitmapControlAnim2::NeedsRedraw()
{
    frame = FrameAt(NowMs());
    dirty = frame != lastDrawnFrame;
    return dirty;
}

bool IBitmapControlAnim2::Draw(IGraphics* g)
{
    lastDrawnFrame = frame;
    // DrawBitmap counts frames from 1, while frame counts from 0.
    return g->DrawBitmap(strip, rect, frame + 1, &blend);
}
