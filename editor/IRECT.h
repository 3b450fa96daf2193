// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>

/// A rectangle in editor pixels, origin top-left, y growing downwards. Right and bottom are
/// exclusive for hit-testing; all four fields zero means empty.
struct IRECT
{
    int32_t L = 0;
    int32_t T = 0;
    int32_t R = 0;
    int32_t B = 0;

    IRECT() = default;
    IRECT(int32_t l, int32_t t, int32_t r, int32_t b) : L(l), T(t), R(r), B(b) {}

    bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
    int W() const { return R - L; }
    int H() const { return B - T; }

    bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }

    /// The smallest rectangle holding both; an empty operand yields the other one.
    IRECT Union(const IRECT& o) const
    {
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
    }

    /// The common part, or an empty rectangle when they share no pixel.
    IRECT Intersect(const IRECT& o) const
    {
        const IRECT r(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
        return (r.L < r.R && r.T < r.B) ? r : IRECT();
    }

    /// Whether a control with this rectangle is repainted with the area: the test counts a
    /// control touching the area's left or top edge as meeting it, so neighbours are redrawn
    /// generously rather than left with stale pixels.
    bool Meets(const IRECT& area) const
    {
        return R >= area.L && L < area.R && B >= area.T && T < area.B;
    }

    bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
    bool operator!=(const IRECT& o) const { return !(*this == o); }
};
