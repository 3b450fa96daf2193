// SPDX-License-Identifier: MIT
#include "DemoSignal.h"

#include "NumericConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace
{

constexpr double kBeatSeconds = 0.5; // 120 beats per minute
// The parts' sum scaled by this peaks at 0.4995 (-6.0 dBFS), headroom for the added bass. A set
// level rather than one measured from the finished sum lets a render start on the first beats
// while the rest is still being worked out.
constexpr double kLevel = 0.433;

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
    void Skip(size_t count)
    {
        for (size_t k = 0; k < count; ++k)
            Next();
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

// sin and cos of n * step for n = start, start + 1, ...: a phasor rotated by step every sample.
class Oscillator
{
public:
    explicit Oscillator(double step, size_t start = 0)
        : mStep(step), mStepCos(std::cos(step)), mStepSin(std::sin(step)),
          mN(start - start % kAnchorFrames)
    {
        // From the anchor at or before `start`, by the same steps as from 0: an oscillator
        // started late is bit for bit the one that ran from the beginning.
        Anchor();
        while (mN < start)
            Next();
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
    size_t mN;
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
constexpr size_t kBeatFrames = DemoSignal::kBeatFrames;
constexpr size_t kEighthFrames = kBeatFrames / 2;
constexpr size_t kKickFrames = static_cast<size_t>(0.4 * kRate);
constexpr double kClickSeconds = 0.002; // the kick's click is a 2 ms noise burst

// The frames [begin, end) of both channels, as sums of the parts in double precision.
// Index i of the buffers is frame begin + i of the signal.
struct Range
{
    size_t begin = 0, end = 0;
    std::vector<double> left, right;

    /// Becomes the frames [first, last), all zero (keeping the buffers' storage).
    void Reset(size_t first, size_t last)
    {
        begin = first;
        end = last;
        left.assign(last - first, 0.0);
        right.assign(last - first, 0.0);
    }
};

void AddBass(Range& r)
{
    const double noteLength = 0.9 * kBeatSeconds;
    double weight[7];
    for (int k = 1; k <= 6; ++k) // a soft sawtooth: harmonics fall as k^-1.2
        weight[k] = std::pow(k, -1.2);
    for (size_t start = r.begin; start < r.end; start += kBeatFrames)
    {
        Oscillator fundamental(2.0 * kPi * MidiToHz(kBassLine[start / kBeatFrames % 16]) / kRate);
        for (size_t j = 0; j < kBeatFrames && start + j < r.end; ++j, fundamental.Next())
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
            r.left[start + j - r.begin] += v;
            r.right[start + j - r.begin] += v;
        }
    }
}

// How many noise values the kicks' clicks draw from the beats before `frame` of a signal of
// `frames` frames (the last beat may be cut short).
size_t ClickValuesBefore(size_t frame, size_t frames)
{
    size_t count = 0;
    for (size_t start = 0; start < frame; start += kBeatFrames)
        for (size_t j = 0; static_cast<double>(j) / kRate < kClickSeconds && start + j < frames;
             ++j)
            ++count;
    return count;
}

// Every kick has the same tone, worked out once; only its click differs.
std::vector<double> KickTone()
{
    std::vector<double> tone(kKickFrames);
    double phase = 0.0;
    for (size_t j = 0; j < kKickFrames; ++j)
    {
        const double t = static_cast<double>(j) / kRate;
        // Pitch falls from 150 Hz towards 48 Hz.
        const double f = 48.0 + 102.0 * std::exp(-t / 0.03);
        phase += 2.0 * kPi * f / kRate;
        tone[j] = 0.6 * std::sin(phase) * std::exp(-t / 0.15);
    }
    return tone;
}

void AddKick(Range& r, Noise& noise, const std::vector<double>& tone)
{
    for (size_t start = r.begin; start < r.end; start += kBeatFrames)
        for (size_t j = 0; j < kKickFrames && start + j < r.end; ++j)
        {
            const double t = static_cast<double>(j) / kRate;
            double v = tone[j];
            if (t < kClickSeconds)
                v += 0.15 * noise.Next() * (1.0 - t / kClickSeconds);
            r.left[start + j - r.begin] += v;
            r.right[start + j - r.begin] += v;
        }
}

// `hatPrev` is the hi-hat's noise value of the frame before the range; it leaves with the last
// frame's.
void AddUpperRegister(Range& r, Noise& noise, double& hatPrev)
{
    // The pad and its swell run through the whole signal; the hi-hat and the arpeggio start
    // again on every eighth.
    Oscillator swell(2.0 * kPi / 8.0 / kRate, r.begin);
    std::vector<Oscillator> padL, padR;
    for (int note : kPad)
    {
        const double f = MidiToHz(note);
        padL.emplace_back(2.0 * kPi * f / kRate, r.begin);
        padR.emplace_back(2.0 * kPi * (f + 0.4) / kRate, r.begin);
    }
    for (size_t start = r.begin, step = r.begin / kEighthFrames; start < r.end;
         start += kEighthFrames, ++step)
    {
        Decay hatDecay(0.03 * kRate);
        Oscillator arpTone(2.0 * kPi * MidiToHz(kArpeggio[step % 4]) / kRate);
        Decay arpDecay(0.12 * kRate);
        for (size_t j = 0; j < kEighthFrames && start + j < r.end; ++j)
        {
            const size_t i = start + j - r.begin;
            const double t = static_cast<double>(j) / kRate;

            // Hi-hat on the off-beats: differentiated noise, 30 ms decay, a little to the right.
            const double n = noise.Next();
            if (step % 2 == 1)
            {
                const double hat = 0.12 * (n - hatPrev) * hatDecay.Value();
                r.left[i] += 0.7 * hat;
                r.right[i] += hat;
            }
            hatPrev = n;
            hatDecay.Next();

            // Arpeggio, one note per eighth, alternating sides.
            const double arp = 0.08 * arpTone.Sin() * arpDecay.Value() * std::min(1.0, t / 0.003);
            r.left[i] += (step % 2 == 0 ? 1.0 : 0.4) * arp;
            r.right[i] += (step % 2 == 0 ? 0.4 : 1.0) * arp;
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
            r.left[i] += level * sumL;
            r.right[i] += level * sumR;
            swell.Next();
        }
    }
}

// Scales the range, fades out the last half second so the file does not end on a click, and
// writes it interleaved as float.
void Convert(const Range& r, size_t frames, float* samples)
{
    const size_t fade = DemoSignal::kSampleRate / 2;
    for (size_t i = r.begin; i < r.end; ++i)
    {
        const double g = i + fade > frames ? static_cast<double>(frames - i) / fade : 1.0;
        samples[2 * i] = static_cast<float>(r.left[i - r.begin] * kLevel * g);
        samples[2 * i + 1] = static_cast<float>(r.right[i - r.begin] * kLevel * g);
    }
}

} // namespace

DemoSignal::DemoSignal() : DemoSignal(static_cast<size_t>(kSeconds) * kSampleRate / 2) {}

DemoSignal::DemoSignal(size_t splitFrame)
    : mFrames(static_cast<size_t>(kSeconds) * kSampleRate), mSplit(splitFrame)
{
    if (splitFrame % kBeatFrames != 0 || splitFrame > mFrames)
        throw std::invalid_argument("demo signal split off a beat");
    mSamples.resize(mFrames * kChannels);
    mWorkers[0] = std::thread([this] { WorkOut(0); });
    try
    {
        mWorkers[1] = std::thread([this] { WorkOut(1); });
    }
    catch (...)
    {
        mStop = true;
        mWorkers[0].join();
        throw;
    }
}

DemoSignal::~DemoSignal()
{
    mStop = true;
    for (std::thread& worker : mWorkers)
        if (worker.joinable())
            worker.join();
}

void DemoSignal::WorkOut(int part)
{
    const size_t begin = part == 0 ? 0 : mSplit;
    const size_t end = part == 0 ? mSplit : mFrames;
    try
    {
        // What runs across the part's start is brought to where it stands there: the noise of
        // the kicks' clicks (drawn in beat order), then the hi-hat's (one value per frame after
        // all clicks) and its value of the frame before.
        const std::vector<double> kickTone = KickTone();
        Noise kickNoise, hatNoise;
        kickNoise.Skip(ClickValuesBefore(begin, mFrames));
        const size_t hatStart = ClickValuesBefore(mFrames, mFrames) + begin;
        double hatPrev = 0.0;
        if (begin > 0)
        {
            hatNoise.Skip(hatStart - 1);
            hatPrev = hatNoise.Next();
        }
        else
            hatNoise.Skip(hatStart);

        // Beat by beat, each frame summing its parts in the one order, so that the signal is
        // the same however it is divided; each finished beat can be read at once.
        Range beat;
        for (size_t start = begin; start < end && !mStop; start += kBeatFrames)
        {
            beat.Reset(start, std::min(start + kBeatFrames, end));
            AddBass(beat);
            AddKick(beat, kickNoise, kickTone);
            AddUpperRegister(beat, hatNoise, hatPrev);
            Convert(beat, mFrames, mSamples.data());
            std::lock_guard<std::mutex> lock(mMutex);
            mDone[part] = beat.end - begin;
            mProgress.notify_all();
        }
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFailure = std::current_exception();
        mProgress.notify_all();
    }
}

void DemoSignal::WaitFor(size_t frames) const
{
    std::unique_lock<std::mutex> lock(mMutex);
    mProgress.wait(lock, [&] {
        if (mFailure)
            return true;
        // The frames from 0 on that are worked out: the first part's, and once it is complete
        // the second's after it.
        const size_t ready = mDone[0] < mSplit ? mDone[0] : mSplit + mDone[1];
        return ready >= frames;
    });
    if (mFailure)
        std::rethrow_exception(mFailure);
}

const std::vector<float>& DemoSignal::GetSamples() const
{
    WaitFor(mFrames);
    return mSamples;
}

int DemoSignal::Read(float* interleaved, int frames)
{
    const size_t n = std::min(static_cast<size_t>(std::max(frames, 0)), mFrames - mPosition);
    WaitFor(mPosition + n);
    std::memcpy(interleaved, mSamples.data() + mPosition * kChannels,
                n * kChannels * sizeof(float));
    mPosition += n;
    return static_cast<int>(n);
}
