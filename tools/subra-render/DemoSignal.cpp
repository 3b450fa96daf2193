// SPDX-License-Identifier: MIT
#include "DemoSignal.h"

#include "NumericConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

constexpr double kBeatSeconds = 0.5; // 120 beats per minute
constexpr double kPeak = 0.5;        // -6 dBFS leaves headroom for the added bass

// Sixteen beats of bass line, as MIDI note numbers (E1 = 28 is 41.2 Hz, G2 = 43 is 98 Hz).
constexpr int kBassLine[16] = {28, 28, 40, 28, 31, 31, 43, 31, 33, 33, 40, 33, 36, 38, 35, 31};
// Arpeggio over an E minor seventh in the fifth and sixth octaves.
constexpr int kArpeggio[4] = {76, 79, 83, 86};
// Pad chord, E minor seventh around 200 Hz.
constexpr int kPad[4] = {52, 55, 59, 62};

// The frequencies of all MIDI notes, worked out once: the sample loops look them up rather than
// calling pow for every sample.
double MidiToHz(int note)
{
    static const std::array<double, 128> table = [] {
        std::array<double, 128> hz{};
        for (int n = 0; n < 128; ++n)
            hz[static_cast<size_t>(n)] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        return hz;
    }();
    return table[static_cast<size_t>(note)];
}

// xorshift32 with a fixed seed: identical noise on every run and platform.
struct Noise
{
    uint32_t state = 0x2545F491u;
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};

// Attack-decay-sustain-release envelope of a note lasting `length` seconds.
double NoteEnvelope(double t, double length)
{
    const double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.05;
    if (t < 0.0 || t >= length)
        return 0.0;
    double e = t < attack           ? t / attack
               : t < attack + decay ? 1.0 - (1.0 - sustain) * (t - attack) / decay
                                    : sustain;
    if (t > length - release)
        e *= (length - t) / release;
    return e;
}

// The sinusoids and decays below advance by recurrences instead of calling sin and exp for
// every sample (those calls were most of a demo render's time). Every kAnchorFrames samples
// they are set again from the exact formula, so that rounding never accumulates.
constexpr size_t kAnchorFrames = 1024;

// sin and cos of n * step for n = 0, 1, 2, ...: a phasor rotated by step every sample.
class Oscillator
{
public:
    explicit Oscillator(double step)
        : mStep(step), mStepCos(std::cos(step)), mStepSin(std::sin(step))
    {
        Anchor();
    }
    double Sin() const { return mSin; }
    double Cos() const { return mCos; }
    void Next()
    {
        if (++mN % kAnchorFrames == 0)
            return Anchor();
        const double c = mCos * mStepCos - mSin * mStepSin;
        mSin = mSin * mStepCos + mCos * mStepSin;
        mCos = c;
    }

private:
    void Anchor()
    {
        const double phase = mStep * static_cast<double>(mN);
        mSin = std::sin(phase);
        mCos = std::cos(phase);
    }
    double mStep, mStepCos, mStepSin;
    double mSin = 0.0, mCos = 1.0;
    size_t mN = 0;
};

// exp(-n / frames) for n = 0, 1, 2, ...: a constant factor every sample.
class Decay
{
public:
    explicit Decay(double frames) : mFrames(frames), mFactor(std::exp(-1.0 / frames)) {}
    double Value() const { return mValue; }
    void Next()
    {
        mValue = ++mN % kAnchorFrames == 0 ? std::exp(-static_cast<double>(mN) / mFrames)
                                           : mValue * mFactor;
    }

private:
    double mFrames, mFactor;
    double mValue = 1.0;
    size_t mN = 0;
};

constexpr double kRate = DemoSignal::kSampleRate;

void AddBass(std::vector<double>& left, std::vector<double>& right, size_t frames)
{
    const double noteLength = 0.9 * kBeatSeconds;
    const size_t beatFrames = static_cast<size_t>(kBeatSeconds * kRate);
    double weight[7];
    for (int k = 1; k <= 6; ++k) // a soft sawtooth: harmonics fall as k^-1.2
        weight[k] = std::pow(k, -1.2);
    for (size_t start = 0, beat = 0; start < frames; start += beatFrames, ++beat)
    {
        Oscillator fundamental(2.0 * kPi * MidiToHz(kBassLine[beat % 16]) / kRate);
        for (size_t j = 0; j < beatFrames && start + j < frames; ++j, fundamental.Next())
        {
            const double env = NoteEnvelope(static_cast<double>(j) / kRate, noteLength);
            if (env == 0.0)
                continue;
            // The harmonics from the fundamental: sin(k x) = 2 cos(x) sin((k-1) x) - sin((k-2) x).
            const double twoCos = 2.0 * fundamental.Cos();
            double below = 0.0, harmonic = fundamental.Sin();
            double v = weight[1] * harmonic;
            for (int k = 2; k <= 6; ++k)
            {
                const double next = twoCos * harmonic - below;
                below = harmonic;
                harmonic = next;
                v += weight[k] * harmonic;
            }
            v *= 0.45 * env;
            left[start + j] += v;
            right[start + j] += v;
        }
    }
}

void AddKick(std::vector<double>& left, std::vector<double>& right, size_t frames, Noise& noise)
{
    const size_t beatFrames = static_cast<size_t>(kBeatSeconds * kRate);
    const size_t kickFrames = static_cast<size_t>(0.4 * kRate);
    // Every kick has the same tone, worked out once; only its click differs.
    std::vector<double> tone(kickFrames);
    double phase = 0.0;
    for (size_t j = 0; j < kickFrames; ++j)
    {
        const double t = static_cast<double>(j) / kRate;
        // Pitch falls from 150 Hz towards 48 Hz; the click is a 2 ms noise burst.
        const double f = 48.0 + 102.0 * std::exp(-t / 0.03);
        phase += 2.0 * kPi * f / kRate;
        tone[j] = 0.6 * std::sin(phase) * std::exp(-t / 0.15);
    }
    for (size_t start = 0; start < frames; start += beatFrames)
        for (size_t j = 0; j < kickFrames && start + j < frames; ++j)
        {
            const double t = static_cast<double>(j) / kRate;
            double v = tone[j];
            if (t < 0.002)
                v += 0.15 * noise.Next() * (1.0 - t / 0.002);
            left[start + j] += v;
            right[start + j] += v;
        }
}

void AddUpperRegister(std::vector<double>& left, std::vector<double>& right, size_t frames,
                      Noise& noise)
{
    const size_t eighthFrames = static_cast<size_t>(kBeatSeconds / 2.0 * kRate);
    // The pad and its swell run through the whole signal; the hi-hat and the arpeggio start
    // again on every eighth.
    Oscillator swell(2.0 * kPi / 8.0 / kRate);
    std::vector<Oscillator> padL, padR;
    for (int note : kPad)
    {
        const double f = MidiToHz(note);
        padL.emplace_back(2.0 * kPi * f / kRate);
        padR.emplace_back(2.0 * kPi * (f + 0.4) / kRate);
    }
    double hatPrev = 0.0;
    for (size_t start = 0, step = 0; start < frames; start += eighthFrames, ++step)
    {
        Decay hatDecay(0.03 * kRate);
        Oscillator arpTone(2.0 * kPi * MidiToHz(kArpeggio[step % 4]) / kRate);
        Decay arpDecay(0.12 * kRate);
        for (size_t j = 0; j < eighthFrames && start + j < frames; ++j)
        {
            const size_t i = start + j;
            const double t = static_cast<double>(j) / kRate;

            // Hi-hat on the off-beats: differentiated noise, 30 ms decay, a little to the right.
            const double n = noise.Next();
            if (step % 2 == 1)
            {
                const double hat = 0.12 * (n - hatPrev) * hatDecay.Value();
                left[i] += 0.7 * hat;
                right[i] += hat;
            }
            hatPrev = n;
            hatDecay.Next();

            // Arpeggio, one note per eighth, alternating sides.
            const double arp = 0.08 * arpTone.Sin() * arpDecay.Value() * std::min(1.0, t / 0.003);
            left[i] += (step % 2 == 0 ? 1.0 : 0.4) * arp;
            right[i] += (step % 2 == 0 ? 0.4 : 1.0) * arp;
            arpTone.Next();
            arpDecay.Next();

            // Pad, slightly detuned between the channels for width, with a slow swell.
            double sumL = 0.0, sumR = 0.0;
            for (size_t p = 0; p < padL.size(); ++p)
            {
                sumL += padL[p].Sin();
                sumR += padR[p].Sin();
                padL[p].Next();
                padR[p].Next();
            }
            const double level = 0.02 * (0.5 - 0.5 * swell.Cos());
            left[i] += level * sumL;
            right[i] += level * sumR;
            swell.Next();
        }
    }
}

} // namespace

DemoSignal::DemoSignal()
{
    mFrames = static_cast<size_t>(kSeconds) * kSampleRate;
    std::vector<double> left(mFrames, 0.0), right(mFrames, 0.0);
    Noise noise;
    AddBass(left, right, mFrames);
    AddKick(left, right, mFrames, noise);
    AddUpperRegister(left, right, mFrames, noise);

    double peak = 0.0;
    for (size_t i = 0; i < mFrames; ++i)
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    const double scale = peak > 0.0 ? kPeak / peak : 1.0;

    // Half a second of fade-out so the file does not end on a click.
    const size_t fade = kSampleRate / 2;
    mSamples.resize(mFrames * kChannels);
    for (size_t i = 0; i < mFrames; ++i)
    {
        const double g = i + fade > mFrames ? static_cast<double>(mFrames - i) / fade : 1.0;
        mSamples[2 * i] = static_cast<float>(left[i] * scale * g);
        mSamples[2 * i + 1] = static_cast<float>(right[i] * scale * g);
    }
}

int DemoSignal::Read(float* interleaved, int frames)
{
    const size_t n = std::min(static_cast<size_t>(std::max(frames, 0)), mFrames - mPosition);
    std::memcpy(interleaved, mSamples.data() + mPosition * kChannels,
                n * kChannels * sizeof(float));
    mPosition += n;
    return static_cast<int>(n);
}
