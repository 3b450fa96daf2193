// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"

// Analysis and synthesis windows of the STFT and their overlap-add gains. Lengths in samples;
// the Hann window is the symmetric form (zero at both ends).
// All of them: any thread; they allocate only when a buffer has to grow.

/// buf = n values 0.5 (1 - cos(2 pi i / (n - 1))). A window of one sample is {1}; n <= 0 gives
/// an empty buffer.
void MakeHann(int n, FwTypedBuf<double>& buf);

/// `MakeHann`, then every value raised to the power p.
void MakeHannPow(int n, FwTypedBuf<double>& buf, double p);

/// buf = n values v (the rectangular window with v = 1).
void MakeConstant(int n, FwTypedBuf<double>& buf, double v);

/// Mean of the sum of the window's copies shifted by whole hops (hop = n / overlap), that is the
/// gain that overlap-adding frames windowed by win gives. -1 when that sum is not constant
/// within 0.001, and also when it cannot be formed (empty window, overlap below 1 or a hop of
/// less than one sample).
double OverlapAddGain(const FwTypedBuf<double>& win, int overlap);

/// Divides win by its `OverlapAddGain`, so that overlap-adding with it gives unit gain. A window
/// whose gain is not positive (not a constant combination) is left unchanged.
void NormalizeOverlapAdd(FwTypedBuf<double>& win, int overlap);

/// Divides every value by x.
void DivideBy(FwTypedBuf<double>& win, double x);
