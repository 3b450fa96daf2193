// SPDX-License-Identifier: MIT
#include "BufferOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Below this magnitude a sample counts as silence (about -320 dB).
constexpr double kSilence = 1e-16;

// Resizes and reports the length actually held, so that a failed growth never leads to writes
// past the old end.
int ResizeTo(FwTypedBuf<double>& buf, int n)
{
    // A negative n asks for an empty buffer; after a failed growth the size read back is the old
    // length, which is below n.
    buf.Resize(n < 0 ? 0 : n);
    return buf.GetSize();
}
} // namespace

void Zero(FwTypedBuf<double>& buf)
{
    buf.Zero();
}

void ComplexMagnitudes(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src)
{
    // Two doubles make one complex value, so an odd last double is ignored: 7 doubles give 3
    // magnitudes.
    ComplexMagnitudes(dst, src, src.GetSize() / 2);
}

void ComplexMagnitudes(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src, int count)
{
    // With 8 doubles in src, a count of 10 gives 4 magnitudes and a negative count gives none.
    const int m = std::max(0, std::min(count, src.GetSize() / 2));
    const int got = ResizeTo(dst, m);
    ComplexMagnitudesRange(dst.Get(), src.Get(), 0, std::min(got, m));
}

void ComplexMagnitudesRange(double* dst, const double* src, int begin, int end)
{
    // Nothing checks the range here: src must hold 2 * end doubles and dst must hold end values.
    for (int i = begin; i < end; ++i)
        dst[i] = std::sqrt(src[2 * i] * src[2 * i] + src[2 * i + 1] * src[2 * i + 1]);
}

void KeepFirstHalfComplex(FwTypedBuf<double>& buf)
{
    const int m = buf.GetSize() / 2;
    // 10 doubles hold 5 complex values, and 2 * (5 / 2) = 4 doubles (2 values) are kept; shrinking
    // never reallocates, so it cannot fail.
    buf.Resize(2 * (m / 2));
}

void ResizeZeroPad(FwTypedBuf<double>& buf, int n)
{
    const int old = buf.GetSize();
    const int got = ResizeTo(buf, n);
    // Only the values gained are zeroed; after a shrink or a failed growth got is not above old,
    // and nothing is written.
    if (got > old)
        std::memset(buf.Get() + old, 0, sizeof(double) * static_cast<size_t>(got - old));
}

void Scale(FwTypedBuf<double>& buf, double x)
{
    const int n = buf.GetSize();
    double* d = buf.Get();
    for (int i = 0; i < n; ++i)
        d[i] *= x;
}

bool UniformRampFactor(int n, double a, double b, double& factor)
{
    // With one value the ramp's step would divide 0 by 0, so the factor is a.
    if (n == 1)
    {
        factor = a;
        return true;
    }
    const double rise = b - a;
    if (rise != 0.0)
        return false;
    // A flat ramp (a mix that did not move) without a division per value: every i * 0 /
    // (n - 1) is a zero of rise's sign, so each factor is exactly a + rise.
    factor = a + rise;
    return true;
}

void ScaleRamp(FwTypedBuf<double>& buf, double a, double b)
{
    const int n = buf.GetSize();
    double* d = buf.Get();
    double factor;
    if (UniformRampFactor(n, a, b, factor))
    {
        for (int i = 0; i < n; ++i)
            d[i] *= factor;
        return;
    }
    // Reached only for b != a and n != 1; for n = 0 the loop never runs. For example, n = 3, a =
    // 1, b = 0 gives factors 1, 0.5 and 0.
    for (int i = 0; i < n; ++i)
        d[i] *= a + i * (b - a) / (n - 1);
}

void AddInPlace(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src)
{
    const int n = dst.GetSize() < src.GetSize() ? dst.GetSize() : src.GetSize();
    double* d = dst.Get();
    const double* s = src.Get();
    for (int i = 0; i < n; ++i)
        d[i] += s[i];
}

double Root(double x, double a)
{
    return std::pow(x, 1.0 / a);
}

double MeanAbs(const FwTypedBuf<double>& buf)
{
    const int n = buf.GetSize();
    if (n == 0)
        return 0.0;
    const double* d = buf.Get();
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += std::fabs(d[i]);
    return sum / n;
}

bool IsSilent(const FwTypedBuf<double>& buf)
{
    const int n = buf.GetSize();
    const double* d = buf.Get();
    for (int i = 0; i < n; ++i)
        if (std::fabs(d[i]) > kSilence)
            return false;
    return true;
}

bool IsSilentComplex(const FwTypedBuf<double>& buf)
{
    // Real and imaginary parts alike: the same test over all values.
    return IsSilent(buf);
}

void RemoveFront(FwTypedBuf<double>& buf, int k)
{
    const int n = buf.GetSize();
    if (k <= 0)
        return;
    if (k >= n)
    {
        buf.Resize(0);
        return;
    }
    // memmove is needed because the kept tail and the front overlap; the shrink that follows
    // cannot fail.
    std::memmove(buf.Get(), buf.Get() + k, sizeof(double) * static_cast<size_t>(n - k));
    buf.Resize(n - k);
}

void Append(FwTypedBuf<double>& buf, const double* src, int k)
{
    if (k <= 0)
        return;
    const int old = buf.GetSize();
    // When the buffer cannot grow, it keeps its old length and contents, and nothing is appended.
    if (!buf.Resize(old + k))
        return;
    if (src)
        std::memcpy(buf.Get() + old, src, sizeof(double) * static_cast<size_t>(k));
    else
        std::memset(buf.Get() + old, 0, sizeof(double) * static_cast<size_t>(k));
}

void AverageStereo(FwTypedBuf<double>& dst, const FwTypedBuf<double>& left,
                   const FwTypedBuf<double>& right)
{
    const int nl = left.GetSize();
    const int nr = right.GetSize();
    if (nl == 0 && nr == 0)
        return;
    if (nl == 0)
    {
        dst.Resize(0);
        return;
    }
    if (nr == 0)
    {
        CopyBuf(dst, left);
        return;
    }
    // Read both before writing: dst may be one of the inputs.
    const int got = ResizeTo(dst, nl);
    const double* l = left.Get();
    const double* r = right.Get();
    double* d = dst.Get();
    // For example, left {2, 4, 6} and right {2} give {2, 2, 3}; when dst is right, i < nr keeps
    // reads within right's old length.
    for (int i = 0; i < got; ++i)
        d[i] = (l[i] + (i < nr ? r[i] : 0.0)) * 0.5;
}

void CopyBuf(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src)
{
    if (&dst == &src)
        return;
    const int got = ResizeTo(dst, src.GetSize());
    // After a failed growth, only as many values as dst kept are copied.
    if (got > 0)
        std::memcpy(dst.Get(), src.Get(), sizeof(double) * static_cast<size_t>(got));
}
