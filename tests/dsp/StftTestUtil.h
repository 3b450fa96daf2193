// SPDX-License-Identifier: MIT
#pragma once

#include "ChannelList.h"
#include "FftProcessObj16.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Helpers for driving the STFT engine with whole signals in blocks of a chosen size.

using Signal = std::vector<double>;

inline Signal Noise(int n, unsigned seed, double amplitude = 1.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    Signal s(static_cast<size_t>(n));
    for (double& v : s)
        v = dist(rng);
    return s;
}

/// Feeds the channels' signals in blocks of blockSize (the last one shorter) and returns each
/// channel's concatenated output.
inline std::vector<Signal> RunStream(FftProcessObj16& engine, const std::vector<Signal>& input,
                                     int blockSize)
{
    const int total = static_cast<int>(input[0].size());
    std::vector<Signal> output(input.size());
    ChannelList in(input.size()), out(input.size());
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min(blockSize, total - start);
        for (size_t c = 0; c < input.size(); ++c)
        {
            in[c].Resize(n);
            std::copy(input[c].begin() + start, input[c].begin() + start + n, in[c].Get());
        }
        engine.ProcessBlock(in, nullptr, &out);
        for (size_t c = 0; c < input.size(); ++c)
            output[c].insert(output[c].end(), out[c].Get(), out[c].Get() + out[c].GetSize());
    }
    return output;
}

/// Symmetric Hann value at i of an n-point window, in the sin^2 form.
inline double HannAt(int i, int n)
{
    const double s = std::sin(std::acos(-1.0) * i / (n - 1));
    return s * s;
}
