// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"

/// Resampling of a linear-frequency spectrum onto a Mel axis of the same length, with the
/// interpolation places worked out once per geometry instead of once per frame. Gives the very
/// numbers of `ResampleToMel`, which uses it.
///
/// `Prepare`: allocates, so on a reset. `Resample`: any thread, no allocation.
class MelResampler
{
public:
    /// Works out the places for spectra of n values hzPerBin apart. False when memory cannot
    /// be had (the resampler is then empty).
    bool Prepare(int n, double hzPerBin);

    /// True when prepared for exactly this geometry.
    bool IsPreparedFor(int n, double hzPerBin) const { return n == size && hzPerBin == binWidth; }

    int GetSize() const { return size; }

    /// How many leading source values the first `count` Mel values are made of.
    int SourceValuesFor(int count) const;

    /// dst[i] for begin <= i < end: linearly interpolated between the two source values around
    /// its Mel frequency, or `fill` where that pair lies past the end of src. dst and src hold
    /// GetSize() values and are different arrays.
    void Resample(double* dst, const double* src, int begin, int end, double fill) const;

private:
    int size = 0;
    double binWidth = 0.0;
    FwTypedBuf<int> lower;     ///< source value below the Mel frequency; -1 for none
    FwTypedBuf<double> weight; ///< share of the value above it
};
