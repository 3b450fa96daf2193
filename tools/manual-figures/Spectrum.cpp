// SPDX-License-Identifier: MIT
#include "Spectrum.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>

namespace figures
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

Spectrum AverageSpectrum(const std::vector<float>& samples, int sampleRate, double maxHz,
                         int frameLength)
{
    Spectrum s;
    const int n = frameLength;
    // Bins are spaced sampleRate / frameLength apart: 44100 Hz over the default 16384 samples
    // gives about 2.69 Hz per bin.
    s.binHz = static_cast<double>(sampleRate) / n;
    // Keeps the bins from 0 Hz up to maxHz, but never past n / 2. For example, 800 Hz / 2.69 Hz is
    // 297.2, which becomes 297, plus 1 for bin 0, so 298 bins.
    const int bins = std::min(n / 2, static_cast<int>(maxHz / s.binHz) + 1);

    std::vector<double> window(n);
    double windowSum = 0;
    for (int i = 0; i < n; ++i)
    {
        // A periodic Hann window (divided by n, not n - 1), so its sum comes to n / 2.
        window[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / n);
        windowSum += window[i];
    }

    // Each frame holds interleaved real and imaginary parts, so it needs 2n doubles.
    std::vector<double> power(bins, 0.0), frame(2 * static_cast<size_t>(n));
    int frames = 0;
    const size_t hop = static_cast<size_t>(n / 2);
    for (size_t start = 0; frames == 0 || start + static_cast<size_t>(n) <= samples.size();
         start += hop)
    {
        for (int i = 0; i < n; ++i)
        {
            size_t at = start + static_cast<size_t>(i);
            frame[2 * i] = (at < samples.size() ? samples[at] : 0.0) * window[i];
            frame[2 * i + 1] = 0.0;
        }
        Fft(frame.data(), n, false);
        for (int k = 0; k < bins; ++k)
        {
            // Bin k is read from position FftPermIndex(n, k) of the transformed frame, not from
            // position k.
            int at = FftPermIndex(n, k);
            power[k] += frame[2 * at] * frame[2 * at] + frame[2 * at + 1] * frame[2 * at + 1];
        }
        ++frames;
    }

    // A sine of amplitude 1 peaks at windowSum / 2 in its bin.
    const double reference = windowSum / 2;
    s.db.resize(bins);
    for (int k = 0; k < bins; ++k)
    {
        // The mean power over the frames, turned into an amplitude relative to a full-scale sine.
        // A sine of amplitude 0.5 reads 0.5, which is about -6.02 dB.
        double magnitude = std::sqrt(power[k] / frames) / reference;
        // Zero or tiny magnitudes get -200 dB instead of taking log10 of zero.
        s.db[k] = magnitude > 1e-10 ? 20 * std::log10(magnitude) : -200.0;
    }
    return s;
}

std::vector<float> BassNote(int sampleRate, double seconds, double f0)
{
    // Harmonic levels of a soft bass tone; the upper ones fade faster, as on a string.
    const double levels[] = {1.0, 0.5, 0.3, 0.18, 0.1, 0.06};
    // Six harmonics, from the size of the array.
    const int harmonics = sizeof levels / sizeof levels[0];
    const size_t count = static_cast<size_t>(seconds * sampleRate);
    std::vector<double> note(count);
    double peak = 0;
    for (size_t i = 0; i < count; ++i)
    {
        double t = static_cast<double>(i) / sampleRate;
        // A linear 5 ms fade-in, about 220 samples at 44100 Hz.
        double attack = std::min(1.0, t / 0.005);
        double v = 0;
        for (int h = 0; h < harmonics; ++h)
            v += levels[h] * std::exp(-t * (0.8 + 0.6 * h)) * std::sin(2 * kPi * f0 * (h + 1) * t);
        note[i] = attack * v;
        peak = std::max(peak, std::fabs(note[i]));
    }
    std::vector<float> out(count);
    // Scales the loudest sample to 0.5, about -6 dBFS. An empty or all-zero note gets gain 0, so
    // nothing divides by zero.
    const double gain = peak > 0 ? 0.5 / peak : 0.0;
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(note[i] * gain);
    return out;
}

} // namespace figures
