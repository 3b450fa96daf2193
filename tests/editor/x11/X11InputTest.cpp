// SPDX-License-Identifier: MIT
// X11's input apart from the window: key symbols, modifier state, and the double click that
// the binding has to count itself.
// GoogleTest before Xlib, whose None macro it would otherwise meet.
#include <gtest/gtest.h>

#include "X11Input.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace
{

// Each key symbol is checked twice: which platform key it maps to, and whether it counts as a
// modifier key. The keypad arrows map to the same keys as the main arrows. Return and F1 fall to
// Other and are no modifiers. Caps lock is counted as a modifier key, although its state bit gives
// no modifier in the next test.
TEST(X11Input, NamedKeysAndModifierKeys)
{
    struct Case
    {
        unsigned long keySym;
        PlatformKey key;
        bool modifier;
    };
    const Case cases[] = {
        {XK_space, PlatformKey::Space, false},    {XK_Up, PlatformKey::Up, false},
        {XK_KP_Down, PlatformKey::Down, false},   {XK_Left, PlatformKey::Left, false},
        {XK_KP_Right, PlatformKey::Right, false}, {XK_a, PlatformKey::Other, false},
        {XK_Return, PlatformKey::Other, false},   {XK_Shift_L, PlatformKey::Other, true},
        {XK_Control_R, PlatformKey::Other, true}, {XK_Alt_L, PlatformKey::Other, true},
        {XK_Super_L, PlatformKey::Other, true},   {XK_Caps_Lock, PlatformKey::Other, true},
        {XK_F1, PlatformKey::Other, false},
    };
    for (const Case& c : cases)
    {
        // The symbol is streamed in hex so that a failing case names the key it was checking.
        EXPECT_EQ(PlatformKeyFor(c.keySym), c.key) << std::hex << c.keySym;
        EXPECT_EQ(IsModifierKey(c.keySym), c.modifier) << std::hex << c.keySym;
    }
}

// Only Shift, Control, Mod1 and Mod4 become modifiers, with Mod1 as option and Mod4 as command. A
// pointer button bit, the lock bit and Mod2 must leave all four flags false.
TEST(X11Input, StateBitsBecomeModifiers)
{
    const PlatformModifiers none = PlatformModifiersFor(Button1Mask | LockMask | Mod2Mask);
    EXPECT_FALSE(none.shift || none.control || none.option || none.command)
        << "buttons, caps lock and num lock are no modifiers";
    const PlatformModifiers all =
        PlatformModifiersFor(ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    EXPECT_TRUE(all.shift && all.control && all.option && all.command);
    const PlatformModifiers alt = PlatformModifiersFor(Mod1Mask);
    EXPECT_TRUE(alt.option);
    EXPECT_FALSE(alt.shift || alt.control || alt.command);
}

// Press returns the press's place in the current series of clicks. The cases pin the limits. A
// second press 400 ms after the first (1000 to 1400) still counts, and 401 ms does not. Up to 4
// pixels on each axis counts: from (10,10), (14,6) is a double click and a move of 5 is not.
// Another button, or an earlier time, starts a new series at 1. In the last case the slow press
// opens a new series, so the quick third press is measured from it and counts 2.
TEST(X11Input, ClicksCountByTimeDistanceAndButton)
{
    struct Press
    {
        uint64_t ms;
        int x, y, button;
        int count;
    };
    struct Case
    {
        const char* what;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"quick second press", {{1000, 10, 10, 1, 1}, {1200, 10, 10, 1, 2}}},
        {"third press counts on", {{0, 5, 5, 1, 1}, {100, 5, 5, 1, 2}, {200, 5, 5, 1, 3}}},
        {"at the time limit", {{1000, 10, 10, 1, 1}, {1400, 10, 10, 1, 2}}},
        {"too slow", {{1000, 10, 10, 1, 1}, {1401, 10, 10, 1, 1}}},
        {"at the distance limit", {{0, 10, 10, 1, 1}, {50, 14, 6, 1, 2}}},
        {"too far", {{0, 10, 10, 1, 1}, {50, 15, 10, 1, 1}}},
        {"too far down", {{0, 10, 10, 1, 1}, {50, 10, 15, 1, 1}}},
        {"other button", {{0, 10, 10, 1, 1}, {50, 10, 10, 3, 1}}},
        {"clock going back", {{1000, 10, 10, 1, 1}, {900, 10, 10, 1, 1}}},
        {"slow pair then quick", {{0, 1, 1, 1, 1}, {1000, 1, 1, 1, 1}, {1100, 1, 1, 1, 2}}},
    };
    for (const Case& c : cases)
    {
        // A fresh detector for each case, so no series carries over from the case before.
        DoubleClickDetector clicks;
        for (const Press& p : c.presses)
            EXPECT_EQ(clicks.Press(p.ms, p.x, p.y, p.button), p.count) << c.what << " @" << p.ms;
    }

    // Reset after one press: the next press, 10 ms later at the same point with the same button,
    // would otherwise count 2.
    DoubleClickDetector clicks;
    clicks.Press(0, 1, 1, 1);
    clicks.Reset();
    EXPECT_EQ(clicks.Press(10, 1, 1, 1), 1) << "a reset ends the series";
}

} // namespace
