// SPDX-License-Identifier: MIT
#include "BandMeter.h"

#include "NumericConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Q of the two sections of a fourth-order Butterworth filter: 1 / (2 cos(pi/8)) and
// 1 / (2 cos(3 pi/8)).
constexpr double kButterworthQ[2] = {0.54119610014619698, 1.3065629648763766};
// Energies below this are treated as silence when comparing bands.
constexpr double kSilentEnergy = 1e-30;

BandMeter::Biquad Design(bool highPass, double cutoffHz, double q, double sampleRate)
{
    // A cut-off at or above Nyquist cannot be realised; keep it just below.
    const double fc = std::min(cutoffHz, 0.45 * sampleRate);
    const double w = 2.0 * kPi * fc / sampleRate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    BandMeter::Biquad f;
    if (highPass)
    {
        f.b0 = (1.0 + cw) / 2.0 / a0;
        f.b1 = -(1.0 + cw) / a0;
    }
    else
    {
        f.b0 = (1.0 - cw) / 2.0 / a0;
        f.b1 = (1.0 - cw) / a0;
    }
    f.b2 = f.b0;
    f.a1 = -2.0 * cw / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

} // namespace

BandMeter::BandMeter(int channels, double sampleRate)
    : mChannels(channels), mFilters(static_cast<size_t>(channels))
{
    for (ChannelFilters& c : mFilters)
        for (int s = 0; s < 2; ++s)
        {
            c.low[s] = Design(false, kLowSplitHz, kButterworthQ[s], sampleRate);
            c.midHigh[s] = Design(true, kLowSplitHz, kButterworthQ[s], sampleRate);
            c.midLow[s] = Design(false, kHighSplitHz, kButterworthQ[s], sampleRate);
        }
}

void BandMeter::Add(const float* interleaved, int frames)
{
    if (mChannels == 1)
        AddChannels<1>(interleaved, frames);
    else if (mChannels == 2)
        AddChannels<2>(interleaved, frames);
    else
        for (int i = 0; i < frames; ++i)
            AddFrame(interleaved + static_cast<size_t>(i) * static_cast<size_t>(mChannels));
    mFrames += frames;
}

namespace
{

// One section run over N channels side by side: one set of coefficients (every channel's
// filters are designed alike), a state per channel.
template <int N>
struct SectionLanes
{
    BandMeter::Biquad coef;
    double z1[N], z2[N];
    void Run(double (&v)[N])
    {
        for (int k = 0; k < N; ++k)
            v[k] = coef.Step(v[k], z1[k], z2[k]);
    }
};

} // namespace

// With the channel count a constant, the channels run side by side in the same instructions
// (vector registers where the compiler finds them) and the states stay in registers. Every
// channel's arithmetic, and the order of the sums, are those of the generic loop.
template <int N>
void BandMeter::AddChannels(const float* interleaved, int frames)
{
    SectionLanes<N> low[2], midHigh[2], midLow[2];
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < N; ++k)
        {
            const ChannelFilters& f = mFilters[static_cast<size_t>(k)];
            low[s].coef = f.low[s];
            low[s].z1[k] = f.low[s].z1;
            low[s].z2[k] = f.low[s].z2;
            midHigh[s].coef = f.midHigh[s];
            midHigh[s].z1[k] = f.midHigh[s].z1;
            midHigh[s].z2[k] = f.midHigh[s].z2;
            midLow[s].coef = f.midLow[s];
            midLow[s].z1[k] = f.midLow[s].z1;
            midLow[s].z2[k] = f.midLow[s].z2;
        }
    double peak = mPeak, lowEnergy = mLowEnergy, midEnergy = mMidEnergy;
    for (int i = 0; i < frames; ++i)
    {
        double lowBand[N], midBand[N];
        for (int k = 0; k < N; ++k)
        {
            lowBand[k] = midBand[k] = interleaved[static_cast<size_t>(i) * N + k];
            peak = std::max(peak, std::fabs(lowBand[k]));
        }
        low[0].Run(lowBand);
        low[1].Run(lowBand);
        midHigh[0].Run(midBand);
        midHigh[1].Run(midBand);
        midLow[0].Run(midBand);
        midLow[1].Run(midBand);
        for (int k = 0; k < N; ++k)
        {
            lowEnergy += lowBand[k] * lowBand[k];
            midEnergy += midBand[k] * midBand[k];
        }
    }
    mPeak = peak;
    mLowEnergy = lowEnergy;
    mMidEnergy = midEnergy;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < N; ++k)
        {
            ChannelFilters& f = mFilters[static_cast<size_t>(k)];
            f.low[s].z1 = low[s].z1[k];
            f.low[s].z2 = low[s].z2[k];
            f.midHigh[s].z1 = midHigh[s].z1[k];
            f.midHigh[s].z2 = midHigh[s].z2[k];
            f.midLow[s].z1 = midLow[s].z1[k];
            f.midLow[s].z2 = midLow[s].z2[k];
        }
}

void BandMeter::AddFrame(const float* frame)
{
    for (int ch = 0; ch < mChannels; ++ch)
    {
        const double x = frame[ch];
        mPeak = std::max(mPeak, std::fabs(x));
        ChannelFilters& f = mFilters[static_cast<size_t>(ch)];
        const double low = f.low[1].Run(f.low[0].Run(x));
        const double mid = f.midLow[1].Run(f.midLow[0].Run(f.midHigh[1].Run(f.midHigh[0].Run(x))));
        mLowEnergy += low * low;
        mMidEnergy += mid * mid;
    }
}

double PeakDbfs(double peak)
{
    if (peak <= 0.0)
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(peak);
}

double EnergyChangeDb(double before, double after)
{
    if (before < kSilentEnergy)
        return after < kSilentEnergy ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    return 10.0 * std::log10((after + kSilentEnergy) / (before + kSilentEnergy));
}
