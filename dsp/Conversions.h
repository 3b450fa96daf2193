// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"

// Level (dB) and Mel-scale conversions and the sample-rate scaling of buffer sizes.
// All of them: any thread; they allocate only when a buffer has to grow.

/// In place: each value v becomes 20 log10 |v| when |v| > minAmp, otherwise floorDb.
void AmpToDbBuf(FwTypedBuf<double>& buf, double minAmp, double floorDb);

/// AmpToDbBuf on the values begin ... end - 1 only.
void AmpToDbRange(FwTypedBuf<double>& buf, int begin, int end, double minAmp, double floorDb);

/// 10^(db / 20).
double DbToAmp(double db);

/// 2595 log10(f / 700 + 1).
double HzToMel(double f);

/// Frequency in Hz of Mel bin melBin on a Mel axis of n / 2 bins spanning the linear bins
/// 0 ... n / 2 (hzPerBin apart).
double MelBinToHz(int n, double melBin, double hzPerBin);

/// Mel bin (rounded) of linear bin binIndex; never below 0 and never above n / 2.
int HzBinToMelBin(int binIndex, int n, double hzPerBin);

/// Mel position (not rounded) of linear bin `bin`; never below 0 and never above n / 2.
double HzBinToMelPos(int n, double bin, double hzPerBin);

/// dst = src resampled from a linear frequency axis (hzPerBin apart) onto a Mel axis of the same
/// length, by linear interpolation; places that fall past the last pair of source values keep
/// `fill`. dst and src must be different buffers.
void ResampleToMel(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src, double hzPerBin,
                   double fill);

/// base times the sample rate's multiple of 44.1 kHz (rounded, at least 1).
int ScaledBufferSize(int base, double sampleRate);
