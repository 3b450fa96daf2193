// SPDX-License-Identifier: MIT
#pragma once

/// Window shapes of the STFT engine's analysis and synthesis windows.
enum WindowType : int
{
    kWindowRectangular = 0,
    kWindowHann = 1,
    /// Hann raised to overlap / 4, so that the product of both windows still overlap-adds to a
    /// constant.
    kWindowHannPow = 2,
};
