// SPDX-License-Identifier: MIT
#pragma once

#include "PlatformInput.h"

#include <cstdint>

/// X11's side of input translation, apart from the window: key symbols, modifier state and
/// the double click that X11, unlike AppKit, does not count for its clients.

/// The named key for a key symbol (`KeySym`); letters, digits and other characters are Other.
PlatformKey PlatformKeyFor(unsigned long keySym);

/// Modifiers from an X event's state: Shift, Control, Mod1 (Alt) as option, Mod4 (Super) as
/// command.
PlatformModifiers PlatformModifiersFor(unsigned int state);

/// Whether a key symbol is a modifier key itself (its press or release changes only the
/// modifiers).
bool IsModifierKey(unsigned long keySym);

/// Counts clicks: a press of the same button within `maxMs` of the previous one and no more
/// than `maxDistance` pixels away on either axis continues the series; anything else starts a
/// new one. A count of 2 or more is a double click.
class DoubleClickDetector
{
public:
    static constexpr uint64_t kDefaultMaxMs = 400;
    static constexpr int kDefaultMaxDistance = 4;

    explicit DoubleClickDetector(uint64_t maxMs = kDefaultMaxMs,
                                 int maxDistance = kDefaultMaxDistance)
        : maxMs(maxMs), maxDistance(maxDistance)
    {}

    /// Records a press and returns its click count (1 for a single click).
    int Press(uint64_t ms, int x, int y, int button);
    /// Forgets the series (after a menu or text field took the pointer).
    void Reset() { count = 0; }

private:
    uint64_t maxMs;
    int maxDistance;
    int count = 0;
    uint64_t lastMs = 0;
    int lastX = 0;
    int lastY = 0;
    int lastButton = 0;
};
