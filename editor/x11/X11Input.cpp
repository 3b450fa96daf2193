// SPDX-License-Identifier: MIT
#include "X11Input.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <cstdlib>

// Keypad arrows and the keypad space map to the same keys as the main ones, so controls cannot
// tell them apart; every other symbol, letters and digits included, falls to Other.
PlatformKey PlatformKeyFor(unsigned long keySym)
{
    switch (keySym)
    {
    case XK_space:
    case XK_KP_Space:
        return PlatformKey::Space;
    case XK_Up:
    case XK_KP_Up:
        return PlatformKey::Up;
    case XK_Down:
    case XK_KP_Down:
        return PlatformKey::Down;
    case XK_Left:
    case XK_KP_Left:
        return PlatformKey::Left;
    case XK_Right:
    case XK_KP_Right:
        return PlatformKey::Right;
    default:
        return PlatformKey::Other;
    }
}

PlatformModifiers PlatformModifiersFor(unsigned int state)
{
    PlatformModifiers m;
    m.shift = (state & ShiftMask) != 0;
    m.control = (state & ControlMask) != 0;
    // Only four bits are read: Mod1 becomes option and Mod4 command, while Lock, Mod2, Mod3 and
    // Mod5 are ignored.
    m.option = (state & Mod1Mask) != 0;
    m.command = (state & Mod4Mask) != 0;
    return m;
}

bool IsModifierKey(unsigned long keySym)
{
    // The range covers the run of modifier symbols in keysym.h, Shift_L through Hyper_R, which
    // includes the Control, Lock, Meta, Alt and Super keys.
    return keySym >= XK_Shift_L && keySym <= XK_Hyper_R;
}

int DoubleClickDetector::Press(uint64_t ms, int x, int y, int button)
{
    // count > 0 makes the first press after construction or Reset start a series. Example: one
    // button pressed at 1000 ms and again at 1300 ms, 3 pixels away, gives 1 then 2; a third press
    // at 1800 ms gives 1 again.
    const bool continues = count > 0 && button == lastButton && ms >= lastMs &&
                           ms - lastMs <= maxMs && std::abs(x - lastX) <= maxDistance &&
                           std::abs(y - lastY) <= maxDistance;
    count = continues ? count + 1 : 1;
    lastMs = ms;
    lastX = x;
    lastY = y;
    lastButton = button;
    return count;
}
