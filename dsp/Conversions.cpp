// SPDX-License-Identifier: MIT
#include "Conversions.h"

#include "MelResampler.h"
#include "NumericConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kMelScale = 2595.0;
constexpr double kMelCornerHz = 700.0;
constexpr double kReferenceRate = 44100.0; // the rate the base buffer sizes are set for

// Mel height of the whole axis: the frequency of linear bin n / 2.
double MelSpan(int half, double hzPerBin)
{
    return kMelScale * std::log10(hzPerBin * half / kMelCornerHz + 1.0);
}
} // namespace

void AmpToDbBuf(FwTypedBuf<double>& buf, double minAmp, double floorDb)
{
    AmpToDbRange(buf, 0, buf.GetSize(), minAmp, floorDb);
}

void AmpToDbRange(FwTypedBuf<double>& buf, int begin, int end, double minAmp, double floorDb)
{
    double* d = buf.Get();
    // begin and end are clamped to the buffer, so values outside the range stay untouched.
    for (int i = std::max(begin, 0); i < std::min(end, buf.GetSize()); ++i)
    {
        const double a = std::fabs(d[i]);
        // ln a times 20 / ln 10 is 20 log10 a, so 0.1 gives -20 dB; the test is strict, so |v|
        // equal to minAmp takes floorDb.
        d[i] = a > minAmp ? std::log(a) * kDbPerNeper : floorDb;
    }
}

double DbToAmp(double db)
{
    // -20 dB gives e^(-2.3026), about 0.1.
    return std::exp(db * kNeperPerDb);
}

double HzToMel(double f)
{
    return kMelScale * std::log10(f / kMelCornerHz + 1.0);
}

double MelBinToHz(int n, double melBin, double hzPerBin)
{
    const int h = n / 2;
    const double m = MelSpan(h, hzPerBin);
    // melBin / h is the share of the Mel span: melBin = h gives back hzPerBin * h, the top linear
    // bin, and melBin = 0 gives 0 Hz.
    return kMelCornerHz * (std::pow(10.0, m * (melBin / h) / kMelScale) - 1.0);
}

int HzBinToMelBin(int binIndex, int n, double hzPerBin)
{
    const int h = n / 2;
    const double m = MelSpan(h, hzPerBin);
    double v = std::round(kMelScale * std::log10(binIndex * hzPerBin / kMelCornerHz + 1.0) / m * h);
    // A NaN (an empty axis) fails every comparison; treat it as the bottom of the axis.
    if (!(v > 0.0))
        v = 0.0;
    // Any rounded position past h - 1 is reported as h, the top of the axis.
    if (v > h - 1)
        return h;
    return static_cast<int>(v);
}

double HzBinToMelPos(int n, double bin, double hzPerBin)
{
    const int h = n / 2;
    const double m = MelSpan(h, hzPerBin);
    double v = kMelScale * std::log10(bin * hzPerBin / kMelCornerHz + 1.0) / m * h;
    if (!(v > 0.0))
        v = 0.0;
    // The position is not rounded, so even h - 0.5 exceeds h - 1 and comes out as h.
    if (v > h - 1)
        return h;
    return v;
}

void ResampleToMel(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src, double hzPerBin,
                   double fill)
{
    const int n = src.GetSize();
    MelResampler resampler;
    // Prepare runs only when dst could take n values; either failure returns before any value is
    // written.
    if (!dst.Resize(n) || !resampler.Prepare(n, hzPerBin))
        return;
    resampler.Resample(dst.Get(), src.Get(), 0, n, fill);
}

int ScaledBufferSize(int base, double sampleRate)
{
    // 48 kHz gives 1.09, rounded to 1; 96 kHz gives 2.18, rounded to 2, so a base of 1024 becomes
    // 2048. A factor below 1, or NaN, becomes 1.
    double factor = std::round(sampleRate / kReferenceRate);
    if (!(factor > 1.0))
        factor = 1.0;
    const double size = base * factor;
    // Absurd rates must not overflow the conversion.
    if (size >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (size <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(size);
}
