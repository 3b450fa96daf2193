// SPDX-License-Identifier: MIT
#pragma once

#include "IRECT.h"
#include "RasterIBitmap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

/// What a test's own connection sees of a window: whether it shows, and how its picture
/// compares with a bitmap.
namespace x11_probe
{
/// Waits up to two seconds for window w to be viewable.
inline bool WaitViewable(Display* display, Window w)
{
    for (int i = 0; i < 200; ++i)
    {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable)
            return true;
        usleep(10000);
    }
    return false;
}

/// Pixels of window w (from its top-left corner, the bitmap's size) whose colour differs from
/// the bitmap's, counted inside `within` and outside `skip` (empty rectangles: no limit);
/// -1 when the window cannot be read.
inline int PictureDifferences(Display* display, Window w, const RasterIBitmap& bitmap, int width,
                              int height, const IRECT& within = IRECT(),
                              const IRECT& skip = IRECT())
{
    XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    auto inside = [](const IRECT& r, int x, int y) {
        return x >= r.L && x < r.R && y >= r.T && y < r.B;
    };
    const bool limited = within.W() > 0 && within.H() > 0;
    int differences = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((!limited || inside(within, x, y)) && !inside(skip, x, y) &&
                (XGetPixel(image, x, y) & 0xFFFFFF) != (RasterRow(bitmap, y)[x] & 0xFFFFFF))
                ++differences;
    XDestroyImage(image);
    return differences;
}
} // namespace x11_probe
