// SPDX-License-Identifier: MIT
#include "IIRFilterLow12dB.h"

#include "NumericConstants.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    Lane lane{this, &in, &out};
    ProcessSideBySide(&lane, 1);
}

// Samples from ... to - 1 of N lanes in one loop. N is a constant, so the lane loop unrolls and
// each lane's state and coefficients stay in registers.
template <int N>
void IIRFilterLow12dB::RunLanes(const Lane* lanes, double* y, double* s, int from, int to)
{
    double a[N], b[N], ly[N], ls[N];
    const double* src[N];
    double* dst[N];
    for (int k = 0; k < N; ++k)
    {
        a[k] = lanes[k].filter->coefA;
        b[k] = lanes[k].filter->coefB;
        ly[k] = y[k];
        ls[k] = s[k];
        src[k] = lanes[k].in->Get();
        dst[k] = lanes[k].out->Get();
    }
    for (int i = from; i < to; ++i)
        for (int k = 0; k < N; ++k)
            dst[k][i] = Step(src[k][i], a[k], b[k], ly[k], ls[k]);
    for (int k = 0; k < N; ++k)
    {
        y[k] = ly[k];
        s[k] = ls[k];
    }
}

void IIRFilterLow12dB::ProcessSideBySide(Lane* lanes, int count)
{
    count = std::max(0, std::min(count, kMaxLanes));
    int length[kMaxLanes];
    for (int k = 0; k < count; ++k)
        length[k] = PrepareOutput(*lanes[k].in, *lanes[k].out);
    // Shortest first: all lanes run until the shortest ends, then one lane fewer, and so on.
    Lane sorted[kMaxLanes];
    int order[kMaxLanes];
    for (int k = 0; k < count; ++k)
        order[k] = k;
    for (int k = 1; k < count; ++k)
        for (int j = k; j > 0 && length[order[j]] < length[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    double y[kMaxLanes], s[kMaxLanes];
    for (int k = 0; k < count; ++k)
    {
        sorted[k] = lanes[order[k]];
        y[k] = sorted[k].filter->y;
        s[k] = sorted[k].filter->s;
    }
    int done = 0;
    for (int first = 0; first < count; ++first)
    {
        const int end = length[order[first]];
        const int lanesLeft = count - first;
        Lane* rest = sorted + first;
        if (lanesLeft == 4)
            RunLanes<4>(rest, y + first, s + first, done, end);
        else if (lanesLeft == 3)
            RunLanes<3>(rest, y + first, s + first, done, end);
        else if (lanesLeft == 2)
            RunLanes<2>(rest, y + first, s + first, done, end);
        else
            RunLanes<1>(rest, y + first, s + first, done, end);
        done = std::max(done, end);
    }
    for (int k = 0; k < count; ++k)
        sorted[k].filter->TakeState(y[k], s[k]);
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
