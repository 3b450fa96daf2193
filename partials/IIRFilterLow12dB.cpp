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

namespace
{
// Gives out the length of in and returns the number of samples to filter.
int PrepareOutput(const FwTypedBuf<double>& in, FwTypedBuf<double>& out)
{
    if (&in != &out)
        out.Resize(in.GetSize());
    return std::min(in.GetSize(), out.GetSize());
}
} // namespace

void IIRFilterLow12dB::ProcessBuffer(const FwTypedBuf<double>& in, FwTypedBuf<double>& out)
{
    const int n = PrepareOutput(in, out);
    const double* src = in.Get();
    double* dst = out.Get();
    double y1 = y, s1 = s;
    for (int i = 0; i < n; ++i)
        dst[i] = Step(src[i], coefA, coefB, y1, s1);
    TakeState(y1, s1);
}

void IIRFilterLow12dB::ProcessSideBySide(IIRFilterLow12dB& first, const FwTypedBuf<double>& firstIn,
                                         FwTypedBuf<double>& firstOut, IIRFilterLow12dB& second,
                                         const FwTypedBuf<double>& secondIn,
                                         FwTypedBuf<double>& secondOut)
{
    const int n1 = PrepareOutput(firstIn, firstOut);
    const int n2 = PrepareOutput(secondIn, secondOut);
    const double* src1 = firstIn.Get();
    const double* src2 = secondIn.Get();
    double* dst1 = firstOut.Get();
    double* dst2 = secondOut.Get();
    double y1 = first.y, s1 = first.s, y2 = second.y, s2 = second.s;
    const double a1 = first.coefA, b1 = first.coefB, a2 = second.coefA, b2 = second.coefB;
    const int both = std::min(n1, n2);
    for (int i = 0; i < both; ++i)
    {
        dst1[i] = Step(src1[i], a1, b1, y1, s1);
        dst2[i] = Step(src2[i], a2, b2, y2, s2);
    }
    for (int i = both; i < n1; ++i)
        dst1[i] = Step(src1[i], a1, b1, y1, s1);
    for (int i = both; i < n2; ++i)
        dst2[i] = Step(src2[i], a2, b2, y2, s2);
    first.TakeState(y1, s1);
    second.TakeState(y2, s2);
}

void IIRFilterLow12dB::TakeState(double endY, double endS)
{
    y = endY;
    s = endS;
    // A sample that was not a number (or overflowed) would stay in the state for good; the
    // buffer that held it is lost either way, the next one starts from silence.
    if (!std::isfinite(y) || !std::isfinite(s))
    {
        y = 0.0;
        s = 0.0;
    }
}
