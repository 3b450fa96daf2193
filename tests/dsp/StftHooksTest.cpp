// SPDX-License-Identifier: MIT
#include "FftProcessObj16.h"
#include "MultichannelProcessObj.h"
#include "ProcessObj.h"
#include "WindowType.h"

#include "BufTestUtil.h"
#include "StftTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>

namespace
{

// Runs FftProcessObj16 with per-channel Recorder processors and an optional MultiRecorder, all
// pushing Event records into one shared Log, so the order of entries is the order of hook calls.
// Each test then checks the log. It checks stage order per hop, and frame and spectrum contents
// against a direct DFT and Hann arithmetic. It checks exact-zero skipping for near-silent data,
// and which channels a window setter reaches and when. It also checks keepEnergy levels, the
// no-transform path and side-chain hand-over. Recorder can overwrite the spectrum or scale the
// resynthesized frame to show how later stages react. Channel -1 marks a multichannel event, which
// carries no data.
struct Event
{
    int channel; // -1 for the multichannel processor
    std::string hook;
    Signal data;
    bool hasSideChain;
};

using Log = std::vector<Event>;

// Records every hook call with a copy of the buffer it was handed.
class Recorder : public ProcessObj
{
public:
    // The log is held by reference, so it must outlive the recorder; channel only labels the
    // events.
    Recorder(int channel_, Log& log_, int bufferSize)
        : ProcessObj({bufferSize, 1, 1, 44100.0}), channel(channel_), log(log_)
    {}
    void OnInputBlock(FwTypedBuf<double>* in, FwTypedBuf<double>* sc) override
    {
        Note("input", in, sc);
    }
    void OnRawFrame(FwTypedBuf<double>* b, FwTypedBuf<double>* sc) override { Note("raw", b, sc); }
    void OnWindowedFrame(FwTypedBuf<double>* b, FwTypedBuf<double>* sc) override
    {
        Note("windowed", b, sc);
    }
    void OnSpectrum(FwTypedBuf<double>* b, FwTypedBuf<double>* sc) override
    {
        Note("spectrum", b, sc);
        // Note runs before the overwrite, so the logged spectrum is the engine's own and the new
        // values show only in later stages.
        if (spectrumValue)
            for (int i = 0; i < b->GetSize(); ++i)
                (*b)[i] = *spectrumValue;
    }
    void OnResynthFrame(FwTypedBuf<double>* b, FwTypedBuf<double>* sc) override
    {
        Note("resynth", b, sc);
        // Scaling happens after logging; the default gain of 1.0 leaves the frame unchanged.
        for (int i = 0; i < b->GetSize(); ++i)
            (*b)[i] *= resynthGain;
    }
    void OnResultPreWindow(FwTypedBuf<double>* b, FwTypedBuf<double>* sc) override
    {
        Note("preWindow", b, sc);
    }
    void OnResultPreOverlapAdd(FwTypedBuf<double>* b, FwTypedBuf<double>* sc) override
    {
        Note("preOverlapAdd", b, sc);
    }
    // This hook gets no side-chain pointer, so its events always record hasSideChain as false.
    void OnOutputHop(FwTypedBuf<double>* b) override { Note("outputHop", b, nullptr); }

    std::unique_ptr<double> spectrumValue; // when set, OnSpectrum overwrites the spectrum
    double resynthGain = 1.0;              // OnResynthFrame scales the frame by it

private:
    void Note(const char* hook, FwTypedBuf<double>* buf, FwTypedBuf<double>* sc)
    {
        // ToVec returns a Signal, so the event keeps the buffer as it was at call time, even if
        // the hook or engine changes it later.
        log.push_back({channel, hook, ToVec(*buf), sc != nullptr});
    }
    int channel;
    Log& log;
};

class MultiRecorder : public MultichannelProcessObj
{
public:
    // Only hook names are logged, with channel -1 and empty data; the channel buffers passed in
    // are ignored.
    explicit MultiRecorder(Log& log) : log(log) {}
    void OnInputBlocks(const ChannelBufPtrs&, const ChannelBufPtrs*) override
    {
        Note("multiInput");
    }
    void AfterFrame(const ChannelBufPtrs&, const ChannelBufPtrs*) override { Note("afterFrame"); }
    void AfterWindow(const ChannelBufPtrs&, const ChannelBufPtrs*) override { Note("afterWindow"); }
    void AfterTransform(const ChannelBufPtrs&, const ChannelBufPtrs*) override
    {
        Note("afterTransform");
    }
    void AfterSpectrum(const ChannelBufPtrs&, const ChannelBufPtrs*) override
    {
        Note("afterSpectrum");
    }
    void AfterResynth(const ChannelBufPtrs&, const ChannelBufPtrs*) override
    {
        Note("afterResynth");
    }
    void AfterWindowedResult(const ChannelBufPtrs&, const ChannelBufPtrs*) override
    {
        Note("afterWindowedResult");
    }

private:
    void Note(const char* hook) { log.push_back({-1, hook, {}, false}); }
    Log& log;
};

// Direct DFT of a real frame divided by its length: what the spectrum hook must see.
std::vector<std::complex<double>> ScaledDft(const Signal& x)
{
    // The naive O(n²) DFT gives a reference independent of the engine's FFT.
    const int n = static_cast<int>(x.size());
    const double twoPi = 2.0 * std::acos(-1.0);
    std::vector<std::complex<double>> out(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        std::complex<double> sum = 0;
        for (int j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, -twoPi * ((static_cast<long long>(j) * k) % n) / n);
        // Dividing by n means a frame of all ones gives bin 0 equal to 1 and all other bins near
        // 0.
        out[k] = sum / static_cast<double>(n);
    }
    return out;
}

void ExpectNearAll(const Signal& got, const Signal& want, double tol, const std::string& what)
{
    // ASSERT inside a void helper only returns from the helper, so the calling test goes on after
    // the first mismatch is reported.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_NEAR(got[i], want[i], tol) << what << ", value " << i;
}

struct RecordedEngine
{
    static constexpr int kN = 256;
    // Overlap 4 in the engine settings below gives a hop of 64 samples for a 256-sample frame.
    static constexpr int kHop = kN / 4;
    Log log;
    Recorder left{0, log, kN};
    Recorder right{1, log, kN};
    // Members are built in declaration order, so the log exists before the recorders bind to it
    // and both recorders exist before the engine takes their addresses. The engine has 2 main
    // channels and 0 side-chain channels.
    FftProcessObj16 engine{{&left, &right}, 2, 0, {kN, 4, 1, 44100.0}};
};

TEST(StftHooks, EveryHookOncePerHopPerChannelInStageOrderWithItsStagesBuffer)
{
    RecordedEngine s;
    const int n = RecordedEngine::kN, hop = RecordedEngine::kHop;
    MultiRecorder multi(s.log);
    s.engine.AddMultichannelProcessor(&multi);
    s.engine.SetAnalysisWindow(-1, kWindowHann);
    s.engine.SetSynthesisWindow(-1, kWindowHann);
    s.engine.SetSkipInverse(-1, false);

    // A block of 96 is not a multiple of the 64-sample hop, so hops finish at uneven points inside
    // blocks.
    const int block = 96, blocks = 6, total = block * blocks;
    const std::vector<Signal> x = {Noise(total, 71u), Noise(total, 72u)};
    ChannelList in(2), out(2);
    std::vector<int> hopsAfterBlock;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            in[c] = MakeBuf(Signal(x[c].begin() + b * block, x[c].begin() + (b + 1) * block));
        s.engine.ProcessBlock(in, nullptr, &out);
        const int fed = (b + 1) * block;
        // The first hop needs a full 256-sample frame, then one hop per 64 further samples. Fed
        // counts 96, 192, 288, 384, 480 and 576 give 0, 0, 1, 3, 4 and 6 hops in total.
        hopsAfterBlock.push_back(fed < n ? 0 : (fed - n) / hop + 1);
    }

    // The sequence of calls each block must produce.
    const char* const perHop[] = {"raw",
                                  "afterFrame",
                                  "windowed",
                                  "afterWindow",
                                  "afterTransform",
                                  "spectrum",
                                  "afterSpectrum",
                                  "resynth",
                                  "afterResynth",
                                  "preWindow",
                                  "afterWindowedResult",
                                  "preOverlapAdd",
                                  "outputHop"};
    std::vector<std::pair<int, std::string>> want;
    int hopsDone = 0;
    for (int b = 0; b < blocks; ++b)
    {
        // Every block logs its input hooks first, even a block that finishes no hop.
        want.push_back({0, "input"});
        want.push_back({1, "input"});
        want.push_back({-1, "multiInput"});
        for (; hopsDone < hopsAfterBlock[b]; ++hopsDone)
            for (const char* hook : perHop)
            {
                // A name starting with "after" belongs to the multichannel processor, which logs
                // once per stage rather than once per channel.
                if (std::string(hook).rfind("after", 0) == 0)
                {
                    want.push_back({-1, hook});
                    continue;
                }
                // Channels run last to first within a stage.
                want.push_back({1, hook});
                want.push_back({0, hook});
            }
    }
    ASSERT_EQ(s.log.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(s.log[i].channel, want[i].first) << "call " << i;
        EXPECT_EQ(s.log[i].hook, want[i].second) << "call " << i;
    }
    // At least three hops are needed so the content checks below reach frames where several
    // windows overlap.
    ASSERT_GE(hopsDone, 3);

    // Contents: hop f of channel c sees the frame starting at sample f * hop.
    const double g = 1.5 * (n - 1) / n;
    // A channel's hop index advances only at outputHop, the last hook of its hop, so every earlier
    // hook of that hop uses the same f.
    std::vector<int> hopOf(2, 0);
    for (const Event& e : s.log)
    {
        // Multichannel events carry no data, and input events hold a whole block rather than a
        // frame.
        if (e.channel < 0 || e.hook == "input")
            continue;
        EXPECT_FALSE(e.hasSideChain);
        const int c = e.channel;
        const int f = hopOf[c];
        // Frame f covers samples f·hop to f·hop + n − 1 of the input, with no leading padding.
        const Signal raw(x[c].begin() + f * hop, x[c].begin() + f * hop + n);
        Signal windowed(n);
        for (int i = 0; i < n; ++i)
            windowed[i] = raw[i] * HannAt(i, n);
        const std::string what =
            e.hook + " of channel " + std::to_string(c) + ", hop " + std::to_string(f);
        // The raw frame is untouched input, so it must match exactly.
        if (e.hook == "raw")
            EXPECT_EQ(e.data, raw) << what;
        else if (e.hook == "windowed")
            ExpectNearAll(e.data, windowed, 1e-15, what);
        else if (e.hook == "spectrum")
        {
            // The spectrum arrives as n complex bins laid out as interleaved real and imaginary
            // parts, 2n values in all.
            const auto dft = ScaledDft(windowed);
            Signal interleaved;
            for (const auto& v : dft)
            {
                interleaved.push_back(v.real());
                interleaved.push_back(v.imag());
            }
            ExpectNearAll(e.data, interleaved, 1e-13, what);
        }
        else if (e.hook == "resynth" || e.hook == "preWindow")
            ExpectNearAll(e.data, windowed, 1e-13, what);
        else if (e.hook == "preOverlapAdd")
        {
            Signal synthesized(n);
            for (int i = 0; i < n; ++i)
                synthesized[i] = windowed[i] * HannAt(i, n) / g;
            ExpectNearAll(e.data, synthesized, 1e-13, what);
        }
        else if (e.hook == "outputHop")
        {
            // Finished samples f * hop ... : every frame that covers them has been added.
            Signal finished(hop, 0.0);
            for (int i = 0; i < hop; ++i)
            {
                const int m = f * hop + i;
                for (int fr = 0; fr <= f; ++fr)
                {
                    const int p = m - fr * hop;
                    if (p >= 0 && p < n)
                        finished[i] += x[c][m] * HannAt(p, n) * HannAt(p, n) / g;
                }
            }
            ExpectNearAll(e.data, finished, 1e-13, what);
            ++hopOf[c];
        }
    }
}

TEST(StftHooks, SilentFramesAndSpectraSkipTheTransforms)
{
    // Values at or below 1e-16 count as silence: the transform is skipped and gives exact
    // zeros, where transforming them would leave traces. A level just above shows the
    // difference.
    const struct
    {
        // An input level at or below 1e-16 makes the spectrum exact zeros. A spectrum level at or
        // below it, written by the hook, makes the resynthesized frame exact zeros.
        double inputLevel;
        double spectrumLevel; // written into the spectrum by the hook; 0: left alone
        bool wantZeroSpectrum;
        bool wantZeroResynth;
    } cases[] = {
        {1e-17, 0.0, true, true},
        {1e-14, 0.0, false, false},
        {0.5, 1e-17, false, true},
        {0.5, 1e-14, false, false},
    };
    for (const auto& c : cases)
    {
        RecordedEngine s;
        s.engine.SetAnalysisWindow(-1, kWindowRectangular);
        s.engine.SetSynthesisWindow(-1, kWindowRectangular);
        s.engine.SetSkipInverse(-1, false);
        // Only the left recorder overwrites its spectrum, and only channel 0 events are checked
        // below.
        if (c.spectrumLevel > 0.0)
            s.left.spectrumValue = std::make_unique<double>(c.spectrumLevel);
        // With a constant input and a rectangular window, every windowed frame holds the same
        // level as the input.
        const Signal x(RecordedEngine::kN * 2, c.inputLevel);
        RunStream(s.engine, {x, x}, 100);

        int spectra = 0, resynths = 0, hops = 0;
        for (const Event& e : s.log)
        {
            if (e.channel != 0)
                continue;
            // Exact comparison is the point: skipped transforms give true zeros, while computed
            // ones leave tiny residues.
            const bool zero = e.data == Signal(e.data.size(), 0.0);
            if (e.hook == "spectrum")
            {
                ++spectra;
                EXPECT_EQ(zero, c.wantZeroSpectrum) << "input level " << c.inputLevel;
            }
            if (e.hook == "resynth")
            {
                ++resynths;
                EXPECT_EQ(zero, c.wantZeroResynth) << "spectrum level " << c.spectrumLevel;
            }
            hops += e.hook == "outputHop";
        }
        // Silent or not, every hook runs once per hop.
        EXPECT_EQ(hops, RecordedEngine::kN / RecordedEngine::kHop + 1);
        EXPECT_EQ(spectra, hops);
        EXPECT_EQ(resynths, hops);
    }
}

TEST(StftHooks, WindowTypeChangeTakesEffectAtTheNextHop)
{
    // Which channels a setter reaches: -1 and indices that are not channels mean all.
    const struct
    {
        int channelArg;
        bool leftChanges;
        bool rightChanges;
    } cases[] = {{-1, true, true}, {0, true, false}, {1, false, true}, {7, true, true}};
    for (const auto& c : cases)
    {
        RecordedEngine s;
        s.engine.SetAnalysisWindow(-1, kWindowHann);
        s.engine.SetSynthesisWindow(-1, kWindowHann);
        s.engine.SetSkipInverse(-1, true);
        const int n = RecordedEngine::kN, hop = RecordedEngine::kHop;
        // The signal holds 512 samples, but only 384 are fed below: 320 first, then 64.
        const Signal x = Noise(n + 4 * hop, 81u);
        ChannelList in(2), out(2);
        auto feed = [&](int start, int count) {
            in[0] = MakeBuf(Signal(x.begin() + start, x.begin() + start + count));
            // Both channels get the same block, so any difference between them comes from the
            // setter alone.
            in[1] = in[0];
            s.engine.ProcessBlock(in, nullptr, &out);
        };
        // 320 samples are one full frame plus one hop, so two hops run under Hann.
        feed(0, n + hop); // two hops under Hann
        s.engine.SetAnalysisWindow(c.channelArg, kWindowRectangular);
        feed(n + hop, hop); // the very next hop

        std::vector<Signal> windowed[2], raw[2];
        for (const Event& e : s.log)
        {
            if (e.hook == "windowed")
                windowed[e.channel].push_back(e.data);
            if (e.hook == "raw")
                raw[e.channel].push_back(e.data);
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_EQ(windowed[ch].size(), 3u);
            EXPECT_NE(windowed[ch][1], raw[ch][1]) << "Hann before the change";
            const bool changes = ch == 0 ? c.leftChanges : c.rightChanges;
            // The rectangular window leaves the windowed frame exactly equal to the raw one, so
            // equality at the third hop marks a channel the setter reached.
            EXPECT_EQ(windowed[ch][2] == raw[ch][2], changes)
                << "channel " << ch << ", setter on " << c.channelArg;
        }
    }
}

// Mean absolute value of a recorded buffer.
double Level(const Signal& s)
{
    double sum = 0.0;
    for (double v : s)
        sum += std::fabs(v);
    return sum / static_cast<double>(s.size());
}

TEST(StftHooks, KeepEnergyRestoresTheLevelOfTheAnalysisFrame)
{
    // The processor halves each resynthesized frame; with keepEnergy (and more than one frame
    // per buffer) the frame reaches the synthesis window at its analysis level again.
    const struct
    {
        bool keepEnergy;
        int overlap;
        double wantRatio; // level before the synthesis window / level of the windowed frame
    } cases[] = {{false, 4, 0.5}, {true, 4, 1.0}, {true, 1, 0.5}};
    for (const auto& c : cases)
    {
        const int n = 128;
        Log log;
        Recorder obj(0, log, n);
        // Halving the frame before the synthesis window gives the level ratio of 0.5 when nothing
        // compensates.
        obj.resynthGain = 0.5;
        FftProcessObj16 engine({&obj}, 1, 0, {n, c.overlap, 1, 44100.0});
        engine.SetAnalysisWindow(-1, kWindowHann);
        engine.SetSynthesisWindow(-1, kWindowHann);
        engine.SetSkipInverse(-1, false);
        engine.SetKeepEnergy(-1, c.keepEnergy);
        RunStream(engine, {Noise(3 * n, 101u)}, 64);

        std::vector<Signal> windowed, preWindow;
        for (const Event& e : log)
        {
            if (e.hook == "windowed")
                windowed.push_back(e.data);
            if (e.hook == "preWindow")
                preWindow.push_back(e.data);
        }
        ASSERT_EQ(windowed.size(), preWindow.size());
        ASSERT_FALSE(windowed.empty());
        // Level is linear in a uniform scale, so the ratio is exactly the applied factor, up to
        // rounding.
        for (size_t f = 0; f < windowed.size(); ++f)
            EXPECT_NEAR(Level(preWindow[f]) / Level(windowed[f]), c.wantRatio, 1e-12)
                << "keepEnergy " << c.keepEnergy << ", overlap " << c.overlap << ", frame " << f;
    }
}

TEST(StftHooks, NoTransformSkipsTheSpectrumAndPassesTheWindowedFrame)
{
    RecordedEngine s;
    s.engine.SetAnalysisWindow(-1, kWindowHann);
    s.engine.SetSynthesisWindow(-1, kWindowHann);
    s.engine.SetSkipInverse(-1, false);
    // With no transform, the spectrum hook must never run and the windowed frame goes straight to
    // resynthesis.
    s.engine.SetNoTransform(-1, true);
    const Signal x = Noise(2 * RecordedEngine::kN, 111u);
    RunStream(s.engine, {x, x}, 100);

    Signal lastWindowed;
    int resynths = 0;
    for (const Event& e : s.log)
    {
        EXPECT_NE(e.hook, "spectrum");
        if (e.hook == "windowed")
            lastWindowed = e.data;
        if (e.hook == "resynth")
        {
            // Channels run last to first within a stage, so lastWindowed may belong to the other
            // channel. Both channels get the same signal, so the frames still match.
            EXPECT_EQ(e.data, lastWindowed);
            ++resynths;
        }
    }
    // Two channels of 5 hops each, with 512 samples, 256-sample frames and 64-sample hops.
    EXPECT_EQ(resynths, 2 * (RecordedEngine::kN / RecordedEngine::kHop + 1));
}

TEST(StftHooks, SideChainPartnersAreHandedToTheMainChannels)
{
    // Two main channels and one side-chain channel: both mains read the only side-chain.
    const int n = 128;
    Log log;
    Recorder mainLeft(0, log, n), mainRight(1, log, n), side(2, log, n);
    // Processors are listed as main channels first, then side-chain channels: 2 mains and 1
    // side-chain.
    FftProcessObj16 engine({&mainLeft, &mainRight, &side}, 2, 1, {n, 4, 1, 44100.0});
    const Signal x = Noise(2 * n, 91u), sc = Noise(2 * n, 92u);
    ChannelList in(2), scIn(1), out(2);
    in[0] = MakeBuf(x);
    in[1] = MakeBuf(x);
    scIn[0] = MakeBuf(sc);
    // One 256-sample block with n = 128 and hop 32 gives (256 − 128)/32 + 1 = 5 hops per channel.
    engine.ProcessBlock(in, &scIn, &out);

    int mainRaw = 0, sideRaw = 0;
    for (const Event& e : log)
    {
        if (e.hook == "raw" && e.channel < 2)
        {
            EXPECT_TRUE(e.hasSideChain);
            ++mainRaw;
        }
        if (e.hook == "raw" && e.channel == 2)
        {
            // The side-chain channel goes through the same STFT stages, but with no partner of its
            // own.
            EXPECT_FALSE(e.hasSideChain);
            ++sideRaw;
        }
        if (e.hook == "input")
        {
            // Main channel 0 gets side-chain block 0; channel 1 has no block of its index.
            EXPECT_EQ(e.hasSideChain, e.channel == 0) << "channel " << e.channel;
        }
    }
    EXPECT_EQ(mainRaw, 2 * (n / 32 + 1));
    EXPECT_EQ(sideRaw, n / 32 + 1);
}

} // namespace
