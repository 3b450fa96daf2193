// SPDX-License-Identifier: MIT
#include "Windows.h"

#include "NumericConstants.h"

#include <cmath>

namespace
{
// The overlap-add sum counts as constant when no sample strays further from its mean.
constexpr double kOverlapAddTolerance = 0.001;
} // namespace

void MakeHann(int n, FwTypedBuf<double>& buf)
{
    if (!buf.Resize(n < 0 ? 0 : n))
        return;
    double* d = buf.Get();
    if (n == 1)
    {
        // The formula would divide 0 by 0; a one-sample window passes its sample.
        d[0] = 1.0;
        return;
    }
    for (int i = 0; i < n; ++i)
        d[i] = 0.5 * (1.0 - std::cos(kTwoPi * i / (n - 1)));
}

void MakeHannPow(int n, FwTypedBuf<double>& buf, double p)
{
    MakeHann(n, buf);
    const int got = buf.GetSize();
    double* d = buf.Get();
    for (int i = 0; i < got; ++i)
        d[i] = std::pow(d[i], p);
}

void MakeConstant(int n, FwTypedBuf<double>& buf, double v)
{
    if (!buf.Resize(n < 0 ? 0 : n))
        return;
    double* d = buf.Get();
    for (int i = 0; i < n; ++i)
        d[i] = v;
}

double OverlapAddGain(const FwTypedBuf<double>& win, int overlap)
{
    const int n = win.GetSize();
    if (n == 0 || overlap < 1)
        return -1.0;
    const int hop = n / overlap;
    if (hop < 1)
        return -1.0;
    const double* w = win.Get();
    // The sum at sample i is formed twice (for the mean, then for the check) rather than kept,
    // so that a window rebuilt at a hop allocates nothing.
    auto sumAt = [&](int i) {
        double acc = 0.0;
        for (int s = 0; s < n; s += hop)
            acc += w[(s + i) % n];
        return acc;
    };
    double total = 0.0;
    for (int i = 0; i < n; ++i)
        total += sumAt(i);
    const double mean = total / n;
    for (int i = 0; i < n; ++i)
        if (std::fabs(sumAt(i) - mean) > kOverlapAddTolerance)
            return -1.0;
    return mean;
}

void NormalizeOverlapAdd(FwTypedBuf<double>& win, int overlap)
{
    const double gain = OverlapAddGain(win, overlap);
    if (gain > 0.0)
        DivideBy(win, gain);
}

void DivideBy(FwTypedBuf<double>& win, double x)
{
    const int n = win.GetSize();
    double* d = win.Get();
    for (int i = 0; i < n; ++i)
        d[i] /= x;
}
