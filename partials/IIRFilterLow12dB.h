// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"

/// Two-pole low-pass filter (12 dB per octave) with unity gain at 0 Hz:
/// y[n] = coefB x[n] + 2 r cos(w) y[n-1] - r^2 y[n-2], poles at radius r and angle +-w.
///
/// Threading: audio thread, no allocation once the output buffer has its size.
class IIRFilterLow12dB
{
public:
    IIRFilterLow12dB() = default;
    virtual ~IIRFilterLow12dB() = default;

    /// Sets the coefficients for a cutoff and clears the state.
    void Init(double cutoffHz, double sampleRate);

    /// Filters one sample; the state carries over to the next call.
    double Process(double x)
    {
        const double u = (x - y) * coefB + s;
        y = y + u;
        s = u * coefA;
        return y;
    }

    /// out[i] = Process(in[i]) in order; out takes the length of in (in and out may be the same
    /// buffer). The state continues from call to call, unless it stopped being finite: then
    /// the next buffer starts from silence.
    void ProcessBuffer(const FwTypedBuf<double>& in, FwTypedBuf<double>& out);

    double GetCoefA() const { return coefA; }
    double GetCoefB() const { return coefB; }

private:
    double coefA = 0.0;
    double coefB = 0.0;
    double y = 0.0; ///< last output
    double s = 0.0; ///< feedback state
};
