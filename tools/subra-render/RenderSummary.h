// SPDX-License-Identifier: MIT
#pragma once

#include <string>

struct RenderResult;

/// The one-line summary printed after a render: duration, sample rate, channels, peak
/// in and out (dBFS), the energy change below 150 Hz and from 150 to 600 Hz (dB), and
/// the speed as a multiple of real time (`seconds` is the wall-clock time taken).
std::string FormatRenderSummary(const RenderResult& result, int sampleRate, int channels,
                                double seconds);
