// SPDX-License-Identifier: MIT
#pragma once

/// Pointer buttons and modifiers handed with every mouse event; the platform layer fills them
/// (on macOS a command-click arrives as a right-button click).
struct IMouseFlags
{
    bool L = false;
    bool R = false;
    bool S = false; // shift
    bool C = false; // control
    bool A = false; // option (alt)
    bool Cmd = false;

    IMouseFlags() = default;
    IMouseFlags(bool l, bool r = false, bool s = false, bool c = false, bool a = false,
                bool cmd = false)
        : L(l), R(r), S(s), C(c), A(a), Cmd(cmd)
    {}
};
