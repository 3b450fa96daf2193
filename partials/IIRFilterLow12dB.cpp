// SPDX-License-Identifier: MIT
#include "IIRFilterLow12dB.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
}

void IIRFilterLow12dB::Init(double cutoffHz, double sampleRate)
{
    const double w = cutoffHz * kTwoPi / sampleRate;
    const double t = 0.5 / (w + 1.0);
    const double r = 1.0 - w / (2.0 * (t + 1.0) + w - 2.0);
    coefA = r * r;
    coefB = r * r + 1.0 - r * 2.0 * std::cos(w);
    y = 0.0;
    s = 0.0;
}

void IIRFilterLow12dB::ProcessBuffer(const FwTypedBuf<double>& in, FwTypedBuf<double>& out)
{
    if (&in != &out)
        out.Resize(in.GetSize());
    const int n = std::min(in.GetSize(), out.GetSize());
    const double* src = in.Get();
    double* dst = out.Get();
    for (int i = 0; i < n; ++i)
        dst[i] = Process(src[i]);
    // A sample that was not a number (or overflowed) would stay in the state for good; the
    // buffer that held it is lost either way, the next one starts from silence.
    if (!std::isfinite(y) || !std::isfinite(s))
    {
        y = 0.0;
        s = 0.0;
    }
}
