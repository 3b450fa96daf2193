// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// The host's transport and musical position, as the binding's GetTime reports it. The
/// defaults stand for "the host did not say".
struct TimeInfo
{
    double tempo = 120.0;
    double samplePos = -1.0;
    double ppqPos = -1.0;
    double lastBar = -1.0;
    double cycleStart = -1.0;
    double cycleEnd = -1.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool transportIsRunning = false;
    bool transportLoopEnabled = false;
};
