// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <cmath>

/// v truncated toward zero to an int. Values beyond the int range saturate and NaN gives 0,
/// so that a wild host or chunk value never makes an undefined conversion.
inline int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}
