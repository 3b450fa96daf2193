// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

/// Scalar Kalman smoother of a partial's frequency. The tracker matches peaks against the
/// smoothed value so that a wobbling centroid does not break a track.
struct FreqKalman
{
    double measureError = 200.0;
    double estimateError = 200.0;
    double processNoise = 5.0;
    double estimate = 0.0;
    double lastEstimate = 0.0;
    double gain = 0.0;

    /// Folds in one measured frequency (Hz) and returns the new estimate.
    double Update(double measurement)
    {
        gain = estimateError / (estimateError + measureError);
        estimate = lastEstimate + gain * (measurement - lastEstimate);
        // The error grows with the size of the step the estimate just took.
        estimateError =
            (1.0 - gain) * estimateError + std::fabs(lastEstimate - estimate) * processNoise;
        lastEstimate = estimate;
        return estimate;
    }
};
