// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"

/// Records the most recent values of a stream, optionally decimated, for displays. Keeps
/// nothing until configured with a positive capacity.
class FifoDecimator
{
public:
    /// samplesMode: decimate as a waveform (keep alternating extremes) rather than keeping the
    /// largest magnitude.
    explicit FifoDecimator(bool samplesMode);
    virtual ~FifoDecimator() = default;

    /// Sets the most values kept and the output values per input value (1 or more: no
    /// decimation). Main thread only; allocates as values arrive.
    void Configure(long long capacity, double decimation);

    /// Decimates buf, appends the result and drops the oldest values beyond the capacity.
    /// With capacity 0 it does nothing at all. Allocates only while growing to the capacity.
    void AddValues(const FwTypedBuf<double>& buf);

    /// out = a copy of the kept values, oldest first.
    void GetValues(FwTypedBuf<double>& out) const;

    /// Sets every kept value to 0; the number of kept values stays.
    void Clear();

private:
    void AppendDecimated(const FwTypedBuf<double>& buf);

    long long capacity = 0;
    double decimation = 1.0;
    int samplesMode;
    FwTypedBuf<double> values;
};
