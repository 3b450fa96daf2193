// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

/// Measures what the summary line reports about one signal: the peak sample and the
/// energy below 150 Hz and between 150 and 600 Hz. The bands are cut with fourth-order
/// Butterworth filters (cascaded biquads) run over every channel.
class BandMeter
{
public:
    static constexpr double kLowSplitHz = 150.0;
    static constexpr double kHighSplitHz = 600.0;

    BandMeter(int channels, double sampleRate);

    /// Adds `frames` interleaved frames.
    void Add(const float* interleaved, int frames);

    double GetPeak() const { return mPeak; }
    /// Sum of squares of the low band (below 150 Hz) over all channels and frames.
    double GetLowEnergy() const { return mLowEnergy; }
    /// Sum of squares of the band from 150 to 600 Hz.
    double GetMidEnergy() const { return mMidEnergy; }
    int64_t GetFrames() const { return mFrames; }

    /// One second-order section in transposed direct form II.
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        double Run(double x) { return Step(x, z1, z2); }
        /// One sample through the section's coefficients with the state (s1, s2) given.
        double Step(double x, double& s1, double& s2) const
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

private:
    struct ChannelFilters
    {
        Biquad low[2];     // low-pass at 150 Hz
        Biquad midHigh[2]; // high-pass at 150 Hz
        Biquad midLow[2];  // then low-pass at 600 Hz
    };

    template <int N>
    void AddChannels(const float* interleaved, int frames);
    void AddFrame(const float* frame);

    int mChannels;
    std::vector<ChannelFilters> mFilters;
    double mPeak = 0.0;
    double mLowEnergy = 0.0;
    double mMidEnergy = 0.0;
    int64_t mFrames = 0;
};

/// Peak amplitude in dBFS (-inf for silence).
double PeakDbfs(double peak);

/// Energy change from `before` to `after` in dB; 0 when both are silent, NaN when
/// only `before` is (a change from nothing has no ratio).
double EnergyChangeDb(double before, double after);
