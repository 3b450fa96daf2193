// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

/// The shape of the short-time transform: frame length, frames per frame length, zero-padding
/// factor and sample rate. The engine and every processing object receive it whole and keep
/// one copy each.
struct StftGeometry
{
    int bufferSize = 0;   // samples per frame; the engine's latency
    int overlap = 1;      // frames per frame length: the hop is bufferSize / overlap
    int oversampling = 1; // transform length per frame length (zero padding)
    double sampleRate = 44100.0;

    /// This geometry with every positive field of `update` taken over, and every other field
    /// (zero, negative, or a rate that is not a finite number) kept: a stray zero can never
    /// turn the hop length into a division by zero.
    StftGeometry MergedWith(const StftGeometry& update) const
    {
        StftGeometry merged = *this;
        if (update.bufferSize > 0)
            merged.bufferSize = update.bufferSize;
        if (update.overlap > 0)
            merged.overlap = update.overlap;
        if (update.oversampling > 0)
            merged.oversampling = update.oversampling;
        if (update.sampleRate > 0.0 && std::isfinite(update.sampleRate))
            merged.sampleRate = update.sampleRate;
        return merged;
    }

    bool operator==(const StftGeometry& other) const
    {
        return bufferSize == other.bufferSize && overlap == other.overlap &&
               oversampling == other.oversampling && sampleRate == other.sampleRate;
    }
    bool operator!=(const StftGeometry& other) const { return !(*this == other); }
};
