// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace figures
{

/// A long-term average magnitude spectrum from 0 Hz up to a limit.
struct Spectrum
{
    double binHz = 0;       ///< spacing of the values
    std::vector<double> db; ///< level of bin k (k x binHz) in dB; a full-scale sine reads 0 dB
};

/// Averages the power of Hann-windowed frames of `frameLength` samples, hopping by half a
/// frame, over the whole signal, for the bins up to `maxHz`. A signal shorter than one frame is
/// zero-padded; silence reads -200 dB. `frameLength` is a power of two up to 32768.
Spectrum AverageSpectrum(const std::vector<float>& samples, int sampleRate, double maxHz,
                         int frameLength = 16384);

/// A plucked bass note: the fundamental `f0` and its first harmonics, decaying over `seconds`,
/// peaking at -6 dBFS.
std::vector<float> BassNote(int sampleRate, double seconds, double f0);

} // namespace figures
