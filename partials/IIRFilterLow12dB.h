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
    double Process(double x) { return Step(x, coefA, coefB, y, s); }

    /// out[i] = Process(in[i]) in order; out takes the length of in (in and out may be the same
    /// buffer). The state continues from call to call, unless it stopped being finite: then
    /// the next buffer starts from silence.
    void ProcessBuffer(const FwTypedBuf<double>& in, FwTypedBuf<double>& out);

    /// One filter with its input and output buffer, for ProcessSideBySide.
    struct Lane
    {
        IIRFilterLow12dB* filter;
        const FwTypedBuf<double>* in;
        FwTypedBuf<double>* out;
    };
    static constexpr int kMaxLanes = 4;

    /// lane.filter->ProcessBuffer(*lane.in, *lane.out) for each of up to kMaxLanes lanes, the
    /// very same numbers, computed in one loop: each recurrence waits on its own previous sample,
    /// so running several side by side hides the wait. The filters and the lanes' buffers are
    /// distinct (each in may be its own out).
    static void ProcessSideBySide(Lane* lanes, int count);

    double GetCoefA() const { return coefA; }
    double GetCoefB() const { return coefB; }

private:
    /// One sample of the recurrence on the state (y, s). The buffer loops run it on local
    /// copies of the state, which cannot alias the output and so stay in registers.
    static double Step(double x, double a, double b, double& y, double& s)
    {
        const double u = (x - y) * b + s;
        y = y + u;
        s = u * a;
        return y;
    }

    /// Takes the state a buffer loop ended with, cleared if it stopped being finite.
    void TakeState(double endY, double endS);

    template <int N>
    static void RunLanes(const Lane* lanes, double* y, double* s, int from, int to);

    double coefA = 0.0;
    double coefB = 0.0;
    double y = 0.0; ///< last output
    double s = 0.0; ///< feedback state
};
