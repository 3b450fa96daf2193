// SPDX-License-Identifier: MIT
#pragma once

#include "Fft.h"
#include "FwTypedBuf.h"
#include "NumericConstants.h"
#include "Windows.h"

#include <cmath>
#include <vector>

// Signals and spectra shared by the bass-engine tests.
namespace testsig
{
using ::kPi;

/// Sum of sines (frequency Hz, amplitude) over n samples starting at sample `start`.
inline FwTypedBuf<double> Sines(int n, double sampleRate,
                                const std::vector<std::pair<double, double>>& tones,
                                long long start = 0)
{
    FwTypedBuf<double> buf;
    buf.Resize(n);
    for (int i = 0; i < n; ++i)
    {
        double v = 0.0;
        for (const auto& t : tones)
            v += t.second *
                 std::sin(2.0 * kPi * t.first * static_cast<double>(start + i) / sampleRate);
        buf[i] = v;
    }
    return buf;
}

/// The spectrum the STFT engine hands its processors for a frame: the Hann-windowed frame's
/// DFT divided by the frame length, all bins in natural order, interleaved re/im.
inline FwTypedBuf<double> EngineSpectrum(const FwTypedBuf<double>& frame)
{
    const int n = frame.GetSize();
    FwTypedBuf<double> window;
    MakeHann(n, window);
    std::vector<double> work(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        work[2 * i] = frame[i] * window[i] / n;
        work[2 * i + 1] = 0.0;
    }
    Fft(work.data(), n, false);
    FwTypedBuf<double> spectrum;
    spectrum.Resize(2 * n);
    for (int k = 0; k < n; ++k)
    {
        const int pos = FftPermIndex(n, k);
        spectrum[2 * k] = work[2 * pos];
        spectrum[2 * k + 1] = work[2 * pos + 1];
    }
    return spectrum;
}

/// Magnitudes of the first half of an engine spectrum, as the bass engine hands them on.
inline FwTypedBuf<double> HalfMagnitudes(const FwTypedBuf<double>& spectrum)
{
    const int m = spectrum.GetSize() / 4;
    FwTypedBuf<double> mags;
    mags.Resize(m);
    for (int k = 0; k < m; ++k)
        mags[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
    return mags;
}

inline FwTypedBuf<double> Zeros(int n)
{
    FwTypedBuf<double> buf;
    buf.Resize(n);
    buf.Zero();
    return buf;
}

inline double AmpToDb(double a)
{
    return 20.0 * std::log10(a);
}
} // namespace testsig
