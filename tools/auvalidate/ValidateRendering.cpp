// SPDX-License-Identifier: MIT
// Rendering in every format and through every kind of input, the frame limit, input pulling,
// render notifications and bypass.
#include "NumericConstants.h"
#include "Validator.h"

#include <cfloat>
#include <cmath>
#include <random>

namespace
{

// The three ways input reaches the unit under test; each rendering pass picks one of them.
enum class Feed
{
    Callback,    // a host render callback
    SourceUnit,  // a connected unit without fast dispatch
    UpstreamFast // a connected instance of the component itself, bypassed, with fast dispatch
};

// The default branch covers Feed::UpstreamFast.
const char* FeedName(Feed f)
{
    switch (f)
    {
    case Feed::Callback:
        return "render callback";
    case Feed::SourceUnit:
        return "connected source unit";
    default:
        return "connected upstream unit (fast dispatch)";
    }
}

/// The test signal: a quiet 80 Hz sine under one loud impulse at impulseAt.
float Signal(double sampleTime, UInt32 channel, double rate, double impulseAt)
{
    // The sine peaks at 0.05 and its phase moves by 0.5 rad per channel. The impulse adds 0.8 only
    // when the sample time equals impulseAt exactly, so that sample is the loudest one in every
    // channel. The peak search in CheckRendering depends on this.
    float sine =
        0.05f * static_cast<float>(std::sin(2.0 * kPi * 80.0 * sampleTime / rate + channel * 0.5));
    return sine + (sampleTime == impulseAt ? 0.8f : 0.0f);
}

// The sample time of frame i is start + i. The signal therefore runs on across blocks, and the
// impulse lands on the same absolute sample whatever the block size.
void FillSignal(double start, float* const* channels, UInt32 n, UInt32 frames, double rate,
                double impulseAt)
{
    for (UInt32 c = 0; c < n; ++c)
        for (UInt32 i = 0; i < frames; ++i)
            channels[c][i] = Signal(start + i, c, rate, impulseAt);
}

// Rejects NaN, infinities and denormals, which are non-zero magnitudes below FLT_MIN. Exact zero
// passes.
bool IsClean(float x)
{
    return std::isfinite(x) && (x == 0.0f || std::fabs(x) >= FLT_MIN);
}

struct RenderCounts
{
    int pre = 0;
    int post = 0;
};

// A render notification that counts pre-render and post-render calls into the RenderCounts passed
// as refCon. The other arguments are ignored.
OSStatus CountRenders(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                      UInt32, UInt32, AudioBufferList*)
{
    auto* c = static_cast<RenderCounts*>(refCon);
    if (*flags & kAudioUnitRenderAction_PreRender)
        ++c->pre;
    if (*flags & kAudioUnitRenderAction_PostRender)
        ++c->post;
    return noErr;
}

} // namespace

// There is one pass for every rate, channel count and block size, through both the callback and
// the source unit. Then there is one stereo pass per rate at 512 frames through a bypassed
// upstream instance.
void Validator::CheckRendering()
{
    auto runOne = [&](double rate, UInt32 channels, UInt32 block, Feed feed) {
        const std::string name = "render " + std::to_string(static_cast<int>(rate)) + " Hz " +
                                 (channels == 1 ? "mono" : "stereo") + " block " +
                                 std::to_string(block) + " via " + FeedName(feed);
        auto unit = OpenReady(rate, channels);
        const int latency = unit->LatencySamples();
        // The impulse falls 3 frames into the third block. For example, block 512 gives impulseAt
        // 1027, after the unit has already rendered two full blocks.
        const double impulseAt = 2.0 * block + 3.0;
        std::unique_ptr<AuSourceUnit> source;
        std::unique_ptr<AuInstance> upstream;
        // The provider captures rate and impulseAt by value and starts the signal at the time
        // stamp's sample time.
        auto provide = [=](const AudioTimeStamp& ts, UInt32, float* const* ch, UInt32 n,
                           UInt32 frames) {
            FillSignal(ts.mSampleTime, ch, n, frames, rate, impulseAt);
            return static_cast<OSStatus>(noErr);
        };
        if (feed == Feed::Callback)
            unit->SetInputProvider(provide);
        else if (feed == Feed::SourceUnit)
        {
            source = std::make_unique<AuSourceUnit>(
                rate, channels, [=](double t, float* const* ch, UInt32 n, UInt32 frames) {
                    FillSignal(t, ch, n, frames, rate, impulseAt);
                });
            unit->ConnectInput(source->Unit());
        }
        else
        {
            // The upstream unit is a second instance of the same component. With bypass on, its
            // output is its input delayed by its own latency.
            upstream = OpenReady(rate, channels);
            upstream->SetBypass(true);
            upstream->SetInputProvider(provide);
            unit->ConnectInput(upstream->Unit());
        }
        // A bypassed upstream unit delays by its own latency, as its processing would.
        const int upstreamLatency = upstream ? upstream->LatencySamples() : 0;
        const int delay = latency + upstreamLatency;
        // Enough frames to see the delayed impulse plus one block. For example, block 512 with no
        // latency gives 1027 + 0 + 512 + 1 = 1540 frames, rendered at positions 0, 512, 1024 and
        // 1536. The extra block in out's size lets the last block, which starts below total, fit.
        const UInt32 total =
            static_cast<UInt32>(impulseAt) + static_cast<UInt32>(delay) + block + 1;
        std::vector<std::vector<float>> out(channels, std::vector<float>(total + block, 0.0f));
        std::vector<float*> ptrs(channels);
        OSStatus status = noErr;
        // Rendering stops at the first failing status.
        for (UInt32 pos = 0; pos < total && status == noErr; pos += block)
        {
            for (UInt32 c = 0; c < channels; ++c)
                ptrs[c] = out[c].data() + pos;
            // The block's position is passed as its sample time. Because of this, an output index
            // and a signal sample time coincide, and the expected peak index is impulseAt plus the
            // delay.
            status = unit->TryRender(ptrs.data(), channels, block, pos);
            // TryRender can rewrite the channel pointers, as the null-buffer check shows. If a
            // pointer no longer points into out, the samples being inspected would not be the
            // unit's output.
            for (UInt32 c = 0; c < channels && status == noErr; ++c)
                if (ptrs[c] != out[c].data() + pos)
                    status = kAudioUnitErr_InvalidPropertyValue; // the unit moved our buffer
        }
        // On a render failure, only the status is reported and the sample checks are skipped.
        if (!Check(status == noErr, name, StatusText(status)))
            return;
        std::string problems;
        for (UInt32 c = 0; c < channels; ++c)
        {
            // Only clean samples compete for the peak. The first unclean sample of a channel is
            // reported, and later ones in that channel are not.
            size_t peak = 0;
            bool reported = false;
            for (size_t i = 0; i < total; ++i)
            {
                if (!IsClean(out[c][i]))
                {
                    if (!reported)
                        problems += " channel " + std::to_string(c) + " sample " +
                                    std::to_string(i) + " is " + std::to_string(out[c][i]) + ";";
                    reported = true;
                    continue;
                }
                // The strict comparison keeps the earliest of several equally loud samples.
                if (std::fabs(out[c][i]) > std::fabs(out[c][peak]))
                    peak = i;
            }
            // For example, block 512 with a latency of 64 expects the peak at 1027 + 64 = 1091.
            if (static_cast<double>(peak) != impulseAt + delay)
                problems += " channel " + std::to_string(c) + " impulse at " +
                            std::to_string(peak) + ", expected " +
                            std::to_string(static_cast<long>(impulseAt) + delay) + ";";
        }
        Check(problems.empty(), name + ": clean output, impulse delayed by the latency", problems);
    };
    for (double rate : Rates())
        for (UInt32 channels : {1u, 2u})
            for (UInt32 block : BlockSizes())
                for (Feed feed : {Feed::Callback, Feed::SourceUnit})
                    runOne(rate, channels, block, feed);
    for (double rate : Rates())
        runOne(rate, 2, 512, Feed::UpstreamFast);
}

// Opens a stereo instance at 44100 Hz whose maximum frames per slice is kMaxFrames.
void Validator::CheckFrameLimit()
{
    auto unit = OpenReady(44100.0, 2, kMaxFrames);
    unit->SetInputProvider(
        [](const AudioTimeStamp&, UInt32, float* const* ch, UInt32 n, UInt32 frames) {
            for (UInt32 c = 0; c < n; ++c)
                std::fill(ch[c], ch[c] + frames, 0.25f);
            return static_cast<OSStatus>(noErr);
        });
    const UInt32 tooMany = 2 * kMaxFrames;
    // The value 7.0 is a sentinel: any write by a refused render would change at least one sample.
    std::vector<float> left(tooMany, 7.0f), right(tooMany, 7.0f);
    float* outs[2] = {left.data(), right.data()};
    // 8192 frames, twice the maximum.
    OSStatus r = unit->TryRender(outs, 2, tooMany, 0.0);
    bool untouched = std::all_of(left.begin(), left.end(), [](float x) { return x == 7.0f; }) &&
                     std::all_of(right.begin(), right.end(), [](float x) { return x == 7.0f; });
    Check(r == kAudioUnitErr_InvalidPropertyValue && untouched,
          "rendering 8192 frames with a maximum of 4096 is refused and writes nothing",
          StatusText(r));
    // A pull count of zero shows that the refusal comes before any input is pulled.
    Check(unit->InputPullCount() == 0, "a refused render pulls no input");
    r = unit->TryRender(outs, 2, kMaxFrames, 0.0);
    Check(r == noErr, "rendering the maximum of 4096 frames", StatusText(r));

    // Null output buffers: the unit supplies its own memory.
    float* none[2] = {nullptr, nullptr};
    // Null channel pointers go in, and TryRender writes the unit's buffers back into none. They
    // must be non-null and distinct, and the last of the 256 samples must be clean. Time 4096
    // follows the earlier 4096-frame render.
    r = unit->TryRender(none, 2, 256, 4096.0);
    Check(r == noErr && none[0] && none[1] && none[0] != none[1] && IsClean(none[0][255]),
          "null output buffers get the unit's own memory", StatusText(r));
    // A zeroed time stamp with no flags lacks the sample-time-valid flag. AudioUnitRender is
    // called directly with 64 frames on bus 0 and no buffer list.
    AudioTimeStamp ts{};
    ts.mFlags = 0;
    AudioUnitRenderActionFlags flags = 0;
    r = AudioUnitRender(unit->Unit(), &flags, &ts, 0, 64, nullptr);
    Check(r == kAudioUnitErr_InvalidPropertyValue, "a time stamp without sample time is refused",
          StatusText(r));
    // The fifth argument selects output bus 1.
    r = unit->TryRender(outs, 2, 64, 8192.0, 1);
    Check(r == kAudioUnitErr_InvalidPropertyValue, "rendering output bus 1 is refused",
          StatusText(r));
}

void Validator::CheckPullOnce()
{
    // The provider's fill is constant, so only the number of pulls matters here.
    auto unit = OpenReady(48000.0, 2, 512);
    unit->SetInputProvider(
        [](const AudioTimeStamp&, UInt32, float* const* ch, UInt32 n, UInt32 frames) {
            for (UInt32 c = 0; c < n; ++c)
                std::fill(ch[c], ch[c] + frames, 0.1f);
            return static_cast<OSStatus>(noErr);
        });
    RenderCounts counts;
    AudioUnitAddRenderNotify(unit->Unit(), CountRenders, &counts);
    std::vector<float> left(512), right(512);
    float* outs[2] = {left.data(), right.data()};
    // Two renders at the same time stamp of 1000.
    unit->TryRender(outs, 2, 512, 1000.0);
    unit->TryRender(outs, 2, 512, 1000.0);
    Check(unit->InputPullCount() == 1, "two renders of one time stamp pull the input once",
          std::to_string(unit->InputPullCount()) + " pulls");
    // 1512 is 1000 + 512, the next contiguous slice.
    unit->TryRender(outs, 2, 512, 1512.0);
    Check(unit->InputPullCount() == 2, "a new time stamp pulls again",
          std::to_string(unit->InputPullCount()) + " pulls");
    // Three renders so far, so three pre-render and three post-render calls are expected.
    Check(counts.pre == 3 && counts.post == 3, "render notifications before and after each render",
          std::to_string(counts.pre) + " pre, " + std::to_string(counts.post) + " post");
    // Removal names the same procedure and refCon pair that was added.
    AudioUnitRemoveRenderNotify(unit->Unit(), CountRenders, &counts);
    // 2024 is 1512 + 512.
    unit->TryRender(outs, 2, 512, 2024.0);
    Check(counts.pre == 3, "a removed render notification is not called");

    auto connected = OpenReady(48000.0, 2, 512);
    // A source unit with no fill function. Only its render count and failure status are used.
    AuSourceUnit source(48000.0, 2, nullptr);
    connected->ConnectInput(source.Unit());
    connected->TryRender(outs, 2, 512, 0.0);
    connected->TryRender(outs, 2, 512, 0.0);
    Check(source.RenderCount() == 1, "an upstream unit is rendered once per time stamp",
          std::to_string(source.RenderCount()) + " renders");
    // The next render uses the new time 512, so the unit must pull the failing source again.
    source.FailRendersWith(kAudioUnitErr_NoConnection);
    OSStatus r = connected->TryRender(outs, 2, 512, 512.0);
    Check(r == kAudioUnitErr_NoConnection, "an upstream error is returned unchanged",
          StatusText(r));
    connected->DisconnectInput();
    // Time 1024 follows the failed slice at 512.
    r = connected->TryRender(outs, 2, 512, 1024.0);
    Check(r == noErr, "after disconnecting, the unit renders without input", StatusText(r));
}

void Validator::CheckBypass()
{
    for (UInt32 channels : {1u, 2u})
    {
        // Stereo and mono each get a fresh instance, because the provider below captures this
        // pass's input vectors by reference.
        auto unit = OpenReady(48000.0, channels, 512);
        unit->SetBypass(true);
        Check(unit->GetBypass(), "bypass reads back on");
        const int latency = unit->LatencySamples();
        // Enough frames to compare 2048 samples after the latency. Blocks of 512 overshoot n by
        // less than a block, which the extra 512 frames in each buffer absorb. For example,
        // latency 100 gives n = 2148, and blocks run up to frame 2560, within 2660.
        const size_t n = 2048 + static_cast<size_t>(latency);
        // A fixed seed makes the noise, and any failure, reproducible.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<std::vector<float>> in(channels, std::vector<float>(n + 512));
        for (auto& ch : in)
            for (float& x : ch)
                x = noise(rng);
        unit->SetInputProvider(
            [&](const AudioTimeStamp& ts, UInt32, float* const* ch, UInt32 k, UInt32 frames) {
                for (UInt32 c = 0; c < k; ++c)
                    std::copy_n(in[c].begin() + static_cast<long>(ts.mSampleTime), frames, ch[c]);
                return static_cast<OSStatus>(noErr);
            });
        std::vector<std::vector<float>> out(channels, std::vector<float>(n + 512));
        for (UInt32 pos = 0; pos < n; pos += 512)
        {
            std::vector<float*> ptrs;
            for (auto& ch : out)
                ptrs.push_back(ch.data() + pos);
            // The status is not checked. A failed render shows up in the sample comparison
            // instead.
            unit->TryRender(ptrs.data(), channels, 512, pos);
        }
        bool equal = true;
        // The first latency samples must be exactly zero, and every later sample must equal the
        // input latency samples earlier. The comparison uses exact float equality.
        for (UInt32 c = 0; c < channels; ++c)
            for (size_t i = 0; i < n; ++i)
                equal = equal && out[c][i] == (static_cast<int>(i) < latency
                                                   ? 0.0f
                                                   : in[c][i - static_cast<size_t>(latency)]);
        Check(equal,
              std::string("bypass passes ") + (channels == 1 ? "mono" : "stereo") +
                  " input through delayed by the latency",
              "output differs from the input delayed by " + std::to_string(latency));
    }
}
