// SPDX-License-Identifier: MIT
// What hosts and damaged input do to a unit: inputs that go away, listeners that read back,
// formats it may not render, damaged state, parameters from every path and thread, block sizes
// and bypass changing mid-stream, silence, resets and samples that are not numbers.
#include "Validator.h"

#include "AuFloatFormat.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

namespace
{

/// The samples of a whole stream, one vector per channel.
using Channels = std::vector<std::vector<float>>;

/// Feeds the unit's input from in, sample for sample at the render's time stamp; silence past
/// its end.
void FeedFrom(AuInstance& unit, const Channels& in)
{
    // The provider holds in by reference, so the caller's Channels must outlive every render that
    // pulls through it.
    unit.SetInputProvider(
        [&in](const AudioTimeStamp& ts, UInt32, float* const* ch, UInt32 n, UInt32 frames) {
            for (UInt32 c = 0; c < n; ++c)
                for (UInt32 i = 0; i < frames; ++i)
                {
                    // The position comes from the render's time stamp plus the offset in the
                    // block, not from a count of calls, so a unit that pulls with a shifted time
                    // stamp reads shifted input.
                    const size_t pos = static_cast<size_t>(ts.mSampleTime) + i;
                    // Channels beyond in and samples past its end read as silence.
                    ch[c][i] = c < in.size() && pos < in[c].size() ? in[c][pos] : 0.0f;
                }
            return static_cast<OSStatus>(noErr);
        });
}

/// Renders total samples of every channel into out, in blocks whose sizes cycle through sizes;
/// before(pos) runs before each block. The first refused render ends the stream.
OSStatus RenderStream(AuInstance& unit, size_t total, const std::vector<UInt32>& sizes,
                      Channels& out, const std::function<void(size_t)>& before = nullptr)
{
    // Each channel is resized to total and zeroed; the caller's out decides how many channels
    // render.
    for (auto& ch : out)
        ch.assign(total, 0.0f);
    size_t pos = 0;
    for (size_t b = 0; pos < total; ++b)
    {
        // Block sizes cycle through sizes and the last block is cut to what remains: total 1000
        // with {512} renders 512, then 488.
        const UInt32 frames =
            static_cast<UInt32>(std::min<size_t>(sizes[b % sizes.size()], total - pos));
        // before gets the block's start position, so a test can change the unit at an exact
        // sample.
        if (before)
            before(pos);
        std::vector<float*> ptrs;
        for (auto& ch : out)
            ptrs.push_back(ch.data() + pos);
        // The pointers write straight into out, and each block's sample time is its start
        // position, so the stream runs from time 0 without gaps.
        const OSStatus r = unit.TryRender(ptrs.data(), static_cast<UInt32>(out.size()), frames,
                                          static_cast<double>(pos));
        // A refusal returns at once; the rest of out keeps its zeros.
        if (r != noErr)
            return r;
        pos += frames;
    }
    return noErr;
}

/// Renders n samples (whole blocks of 512) of two channels from sample time start into out,
/// whose samples start as fill, so that a unit that writes nothing shows.
OSStatus RenderAt(AuInstance& unit, double start, size_t n, float fill, Channels& out)
{
    // Both channels start as fill, so samples the unit never writes keep that value and show up in
    // the level.
    out.assign(2, std::vector<float>(n, fill));
    OSStatus r = noErr;
    // Only whole blocks render: with n = 4100 eight blocks run and samples 4096 to 4099 keep the
    // fill; the first error stops the loop.
    for (size_t pos = 0; pos + 512 <= n && r == noErr; pos += 512)
    {
        float* ptrs[2] = {out[0].data() + pos, out[1].data() + pos};
        r = unit.TryRender(ptrs, 2, 512, start + static_cast<double>(pos));
    }
    return r;
}

/// Largest magnitude of every channel from sample `from` on.
float PeakFrom(const Channels& out, size_t from)
{
    float peak = 0.0f;
    for (const auto& ch : out)
        for (size_t i = from; i < ch.size(); ++i)
            peak = std::isfinite(ch[i]) ? std::max(peak, std::fabs(ch[i])) : INFINITY;
    return peak;
}

/// Where channel 0 is loudest.
size_t PeakAt(const Channels& out)
{
    size_t at = 0;
    // Ties keep the earliest position, so silence gives 0.
    for (size_t i = 0; i < out[0].size(); ++i)
        if (std::fabs(out[0][i]) > std::fabs(out[0][at]))
            at = i;
    return at;
}

/// Noise of a fixed seed, at a moderate level.
Channels Noise(UInt32 channels, size_t n, unsigned seed)
{
    // A fixed seed gives the same samples for the same arguments, so a failure repeats on every
    // run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.3f, 0.3f);
    Channels in(channels, std::vector<float>(n));
    for (auto& ch : in)
        for (float& x : ch)
            x = d(rng);
    return in;
}

/// One impulse of 0.8 at `at` in every channel, silence elsewhere.
Channels Impulse(UInt32 channels, size_t n, size_t at)
{
    // n must be greater than at.
    Channels in(channels, std::vector<float>(n, 0.0f));
    for (auto& ch : in)
        ch[at] = 0.8f;
    return in;
}

// Values come in ParameterList order, so two calls on one unit compare position by position.
std::vector<float> AllValues(AuInstance& unit)
{
    std::vector<float> values;
    for (AudioUnitParameterID id : unit.ParameterList())
        values.push_back(unit.GetParameter(id));
    return values;
}

/// Sets every parameter a quarter or three quarters of the way through its range.
void SetInside(AuInstance& unit, float fraction)
{
    // With fraction 0.25 a range of -12 to 12 gives -6.
    for (const AuParameterInfo& p : unit.GetAllParameterInfo())
        unit.SetParameter(p.id, p.minValue + fraction * (p.maxValue - p.minValue));
}

/// Below this an output counts as silent: -140 dB.
constexpr float kSilent = 1e-7f;

} // namespace

void Validator::CheckMissingInput()
{
    // Runs once processing and once bypassed, each on its own unit.
    for (bool bypass : {false, true})
    {
        const std::string how = bypass ? " (bypassed)" : "";
        auto unit = OpenReady(44100.0, 2, 512);
        unit->SetBypass(bypass);
        // Read after bypass is set, so this is the latency the unit reports in that state.
        const int latency = unit->LatencySamples();
        const Channels noise = Noise(2, 8192, 3);
        FeedFrom(*unit, noise);
        Channels out(2);
        // 16 blocks of 512 samples of noise are played before the input goes away.
        const size_t played = 8192;
        RenderStream(*unit, played, {512}, out);
        // From here on the unit has no input to pull.
        unit->DisconnectInput();
        // The tail of what was played (latency, a transform frame, filters) plays out first.
        const size_t tail = static_cast<size_t>(latency) + 16384;
        Channels after;
        // Rendering continues at sample time 8192, and the length rounds tail plus 4096 up to
        // whole blocks: 16640 + 4096 = 20736 becomes 20992, so everything measured is rendered.
        const OSStatus r = RenderAt(*unit, static_cast<double>(played),
                                    (tail + 4096 + 511) / 512 * 512, 0.0f, after);
        // Only the samples after the tail are measured; what plays out before may be anything
        // finite or not.
        const float peak = PeakFrom(after, tail);
        Check(r == noErr && peak < kSilent,
              "output goes silent after the input is disconnected" + how,
              StatusText(r) + ", level " + std::to_string(peak) + " after the tail");
    }
    // This unit is bypassed before any input is connected, and the fill of 1.0 shows any sample it
    // leaves unwritten.
    auto unit = OpenReady(44100.0, 2, 512);
    unit->SetBypass(true);
    Channels out;
    const OSStatus r = RenderAt(*unit, 0.0, 4096, 1.0f, out);
    // Bypass without input must give exact zeros, not merely a level under kSilent.
    Check(r == noErr && PeakFrom(out, 0) == 0.0f, "bypass without any input writes silence",
          StatusText(r) + ", level " + std::to_string(PeakFrom(out, 0)));
}

void Validator::CheckListenersReadNewValues()
{
    auto unit = OpenReady(44100.0, 2, 512);
    AuPropertyReadBack seen;
    // The listener is attached before any change so it hears every notification below.
    seen.Listen(unit->Unit());
    // 96000 and then 44100, so each set is a change from the rate before it.
    for (double rate : {96000.0, 44100.0})
    {
        // Cleared each round so back() holds what was read for this change.
        seen.latencies.clear();
        unit->SetSampleRate(rate);
        const double now = unit->LatencySeconds();
        // The listener's reading is compared exactly with what the unit reports after the set
        // returns; a unit that notified before taking the new latency shows a different value.
        Check(!seen.latencies.empty() && seen.latencies.back() == now,
              "a Latency listener reads the new latency after a change to " +
                  std::to_string(static_cast<int>(rate)) + " Hz",
              seen.latencies.empty() ? "the listener was not called"
                                     : "it read " + std::to_string(seen.latencies.back()) +
                                           " s, the latency is " + std::to_string(now) + " s");
    }
    // The format writes below are made on an uninitialised unit.
    unit->Uninitialize();
    for (UInt32 channels : {1u, 2u})
    {
        seen.channels.clear();
        // The write's status is not checked; the check rests on what the listener read. The rate
        // stays 44100, so only the channel count changes, to 1 and then 2.
        unit->TrySetStreamFormat(kAudioUnitScope_Output, 0, 44100.0, channels);
        Check(!seen.channels.empty() && seen.channels.back() == channels,
              "a StreamFormat listener reads the new channel count (" + std::to_string(channels) +
                  ")",
              seen.channels.empty() ? "the listener was not called"
                                    : "it read " + std::to_string(seen.channels.back()));
    }
    // seen was declared after unit and is destroyed first, so its listeners must be removed here
    // or the unit would keep a pointer to a destroyed object.
    seen.StopListening(unit->Unit());
}

void Validator::CheckFormats()
{
    // Layouts other than one buffer of 32-bit floats per channel: a unit either refuses them or
    // renders them, and then reports the format it was given.
    const AudioFormatFlags kFloat = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    // Packed signed integers; combined with kSplit for the non-interleaved layouts.
    const AudioFormatFlags kInt = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    const AudioFormatFlags kSplit = kAudioFormatFlagIsNonInterleaved;
    struct Layout
    {
        const char* name;
        AudioFormatFlags flags;
        UInt32 bits, bytesPerFrame;
    };
    // Bytes per frame count one channel for non-interleaved layouts and both channels for
    // interleaved ones: 16-bit interleaved stereo is 4 bytes, 32-bit float interleaved is 8.
    const Layout layouts[] = {
        {"16-bit integer", kInt | kSplit, 16, 2},
        {"16-bit integer, interleaved", kInt, 16, 4},
        {"32-bit float, interleaved", kFloat, 32, 8},
        {"64-bit float", kFloat | kSplit, 64, 8},
    };
    for (const Layout& l : layouts)
        for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
        {
            // Each layout and scope gets a fresh uninitialised unit, so an accepted format cannot
            // carry into the next case.
            AuInstance unit(mBundle.GetComponent());
            // Starts from the two-channel float format at 44100 Hz and replaces only flags, bits
            // and byte sizes.
            AudioStreamBasicDescription f = AuFloatFormat(44100.0, 2);
            f.mFormatFlags = l.flags;
            f.mBitsPerChannel = l.bits;
            f.mBytesPerFrame = f.mBytesPerPacket = l.bytesPerFrame;
            const OSStatus r = AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_StreamFormat,
                                                    scope, 0, &f, sizeof f);
            AudioStreamBasicDescription reported{};
            UInt32 size = sizeof reported;
            // Read back even when the write was refused; reported stays zeroed if this read fails.
            AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_StreamFormat, scope, 0, &reported,
                                 &size);
            const bool honoured = reported.mFormatFlags == f.mFormatFlags &&
                                  reported.mBitsPerChannel == f.mBitsPerChannel &&
                                  reported.mBytesPerFrame == f.mBytesPerFrame;
            const std::string name = std::string(l.name) + " on the " +
                                     (scope == kAudioUnitScope_Input ? "input" : "output");
            // Fails only when the unit accepted the layout but reports flags, bits or bytes other
            // than those it was given.
            Check(r != noErr || honoured, name + " is refused or reported as in use",
                  "accepted, but the unit reports " + std::to_string(reported.mBitsPerChannel) +
                      "-bit samples with flags " + std::to_string(reported.mFormatFlags));
        }
}

void Validator::CheckShortState()
{
    AuInstance unit(mBundle.GetComponent());
    // Parameters are moved off their defaults first, so a refused write that still resets them
    // shows.
    SetInside(unit, 0.25f);
    const AuClassInfo good = unit.GetClassInfo();
    const std::vector<float> before = AllValues(unit);
    // Lengths 0 and 3, and for a state of 100 bytes also 92.
    std::vector<size_t> lengths = {0, 3};
    // The third length exists only when the data is longer than 8 bytes, so the subtraction cannot
    // wrap.
    if (good.data.size() > 8)
        lengths.push_back(good.data.size() - 8);
    for (size_t length : lengths)
    {
        AuClassInfo cut = good;
        // min keeps short states from being padded: with 2 bytes of data the lengths become 0 and
        // 2.
        cut.data.resize(std::min(length, good.data.size()));
        const OSStatus r = unit.TrySetClassInfo(cut);
        // Both the parameter values and the state chunk must equal what they were before the
        // write.
        const bool kept = AllValues(unit) == before && unit.GetStateChunk() == good.data;
        // Only the exact InvalidPropertyValue status passes.
        Check(r == kAudioUnitErr_InvalidPropertyValue && kept,
              "class info with " + std::to_string(cut.data.size()) +
                  " bytes of data is refused without change",
              StatusText(r) + (kept ? "" : ", parameters changed"));
    }
}

void Validator::CheckDefaultState()
{
    AuInstance unit(mBundle.GetComponent());
    // Read before any change, so these are the values the unit starts with.
    const std::vector<float> defaults = AllValues(unit);
    // The state saved here is the default state.
    const AuClassInfo saved = unit.GetClassInfo();
    // Every parameter moves to three quarters of its range, so a restore that does nothing shows.
    SetInside(unit, 0.75f);
    const OSStatus r = unit.TrySetClassInfo(saved);
    const std::vector<float> restored = AllValues(unit);
    std::string moved;
    // Compared position by position over the shorter list; each difference is named by index with
    // both values.
    for (size_t i = 0; i < defaults.size() && i < restored.size(); ++i)
        if (defaults[i] != restored[i])
            moved += " parameter " + std::to_string(i) + ": " + std::to_string(defaults[i]) +
                     " became " + std::to_string(restored[i]) + ";";
    Check(r == noErr && moved.empty(),
          "the default state saved and restored gives the same parameter values",
          StatusText(r) + moved);
}

void Validator::CheckParameterRanges()
{
    AuInstance unit(mBundle.GetComponent());
    std::string outside;
    for (const AuParameterInfo& p : unit.GetAllParameterInfo())
    {
        const float v = unit.GetParameter(p.id);
        // Written as a negated range test so that NaN, which fails both comparisons, counts as
        // outside.
        if (!(v >= p.minValue && v <= p.maxValue))
            outside += " " + p.name + " is " + std::to_string(v) + " in " +
                       std::to_string(p.minValue) + " .. " + std::to_string(p.maxValue) + ";";
    }
    Check(outside.empty(), "GetParameter lies within the reported range from construction on",
          outside);
}

void Validator::CheckParameterChanges()
{
    auto unit = OpenReady(44100.0, 2, 512);
    // One second of noise; renders past sample 44100 read silence.
    const Channels noise = Noise(2, 44100, 5);
    FeedFrom(*unit, noise);
    const std::vector<AuParameterInfo> infos = unit->GetAllParameterInfo();
    // A unit without parameters records no check here.
    if (infos.empty())
        return; // nothing to change
    Channels out(2);

    // Between renders, through SetParameter.
    size_t step = 0;
    // Before each of the 32 blocks (16384 / 512) the next parameter in turn goes to mid-range.
    OSStatus r = RenderStream(*unit, 16384, {512}, out, [&](size_t) {
        const AuParameterInfo& p = infos[step++ % infos.size()];
        unit->SetParameter(p.id, p.minValue + 0.5f * (p.maxValue - p.minValue));
    });
    Check(r == noErr && std::isfinite(PeakFrom(out, 0)),
          "parameters changed between renders: renders succeed, output finite", StatusText(r));

    // Through ScheduleParameters, immediate events.
    std::vector<AudioUnitParameterEvent> events;
    for (const AuParameterInfo& p : infos)
    {
        AudioUnitParameterEvent e{};
        e.scope = kAudioUnitScope_Global;
        e.parameter = p.id;
        e.eventType = kParameterEvent_Immediate;
        // A quarter of the range differs from the mid-range set above, so each value must actually
        // change.
        e.eventValues.immediate.value = p.minValue + 0.25f * (p.maxValue - p.minValue);
        events.push_back(e);
    }
    // All events go in one call and are read back at once, without a render in between.
    r = AudioUnitScheduleParameters(unit->Unit(), events.data(),
                                    static_cast<UInt32>(events.size()));
    std::string wrong;
    for (const AudioUnitParameterEvent& e : events)
    {
        const float v = unit->GetParameter(e.parameter);
        // Relative tolerance: for a value of 100 the reading may differ by up to 0.0101.
        if (std::fabs(v - e.eventValues.immediate.value) > 1e-4f * (1.0f + std::fabs(v)))
            wrong += " " + std::to_string(e.parameter) + " is " + std::to_string(v) + ";";
    }
    Check(r == noErr && wrong.empty(), "ScheduleParameters immediate events set the values",
          StatusText(r) + wrong);
    // RenderStream starts again at sample time 0, so the unit reads the same noise.
    const OSStatus rendered = RenderStream(*unit, 4096, {512}, out);
    Check(rendered == noErr && std::isfinite(PeakFrom(out, 0)),
          "renders after scheduled parameters succeed", StatusText(rendered));

    // From another thread while rendering.
    std::atomic<bool> stop{false};
    // The setter cycles the parameters through 0, 0.25, 0.5, 0.75 and 1 of their ranges as fast as
    // it can, with no pause between calls.
    std::thread setter([&] {
        for (size_t i = 0; !stop.load(); ++i)
        {
            const AuParameterInfo& p = infos[i % infos.size()];
            // i % 5 runs 0 to 4, so f takes the five fractions in turn.
            const float f = static_cast<float>(i % 5) / 4.0f;
            AudioUnitSetParameter(unit->Unit(), p.id, kAudioUnitScope_Global, 0,
                                  p.minValue + f * (p.maxValue - p.minValue), 0);
        }
    });
    // Blocks of 256 give 173 renders over the second, 172 full and one of 68 samples, for the
    // setter to overlap with.
    r = RenderStream(*unit, 44100, {256}, out);
    // The thread is stopped and joined before the check, so it never outlives unit or infos.
    stop = true;
    setter.join();
    Check(r == noErr && std::isfinite(PeakFrom(out, 0)),
          "SetParameter from another thread during rendering", StatusText(r));
}

void Validator::CheckValuesSurvive()
{
    auto unit = OpenReady(44100.0, 2, 512);
    // Values inside the range differ from most defaults, so a Reset that restores defaults shows.
    SetInside(*unit, 0.25f);
    const std::vector<float> set = AllValues(*unit);
    unit->Reset();
    // Compared exactly, value for value.
    Check(AllValues(*unit) == set, "parameter values survive Reset");
    unit->Uninitialize();
    // Initialised again right after, so the second check reads the values after a full round.
    unit->Initialize();
    Check(AllValues(*unit) == set, "parameter values survive uninitialise and initialise");
}

void Validator::CheckStreamTiming()
{
    // Sizes of 1 and 37 and a jump to 1024, the maximum the unit is opened with below.
    const std::vector<UInt32> varying = {512, 37, 1024, 1, 700, 64};
    {
        // A maximum of 1024 frames allows the largest block in the cycle.
        auto unit = OpenReady(44100.0, 2, 1024);
        const int latency = unit->LatencySamples();
        // An odd position, so the impulse does not fall on a block boundary of any common size.
        const size_t at = 3001;
        // The input ends at the impulse and is silent afterwards.
        const Channels in = Impulse(2, at + 1, at);
        FeedFrom(*unit, in);
        Channels out(2);
        // Renders latency plus 2048 samples past the impulse, so the delayed impulse falls inside
        // the stream.
        const OSStatus r =
            RenderStream(*unit, at + static_cast<size_t>(latency) + 2048, varying, out);
        const size_t peak = PeakAt(out);
        // The loudest sample must sit exactly at the impulse position plus the reported latency.
        Check(r == noErr && peak == at + static_cast<size_t>(latency),
              "block sizes 512, 37, 1024, 1, 700 and 64 in one stream keep the impulse at the "
              "latency",
              StatusText(r) + ", impulse at " + std::to_string(peak) + ", expected " +
                  std::to_string(at + static_cast<size_t>(latency)));
    }
    // Bypass switched on or off a block before the impulse, late enough in its block that a
    // plugin's fade-in after the switch has passed.
    struct Toggle
    {
        const char* name;
        bool start, then;
    };
    // "on" starts processing and becomes bypassed, "off" does the reverse.
    const Toggle toggles[] = {{"on", false, true}, {"off", true, false}};
    for (const Toggle& t : toggles)
    {
        auto unit = OpenReady(44100.0, 2, 512);
        unit->SetBypass(t.start);
        const int latency = unit->LatencySamples();
        // switchAt is 2048, the start of the fifth block of 512; the impulse at 2448 lies 400
        // samples into that block.
        const size_t switchAt = 4 * 512;
        const size_t at = switchAt + 400;
        const Channels in = Impulse(2, at + 1, at);
        FeedFrom(*unit, in);
        Channels out(2);
        const OSStatus r = RenderStream(*unit, at + static_cast<size_t>(latency) + 2048, {512}, out,
                                        [&](size_t pos) {
                                            // before only sees block starts, multiples of 512, so
                                            // the switch happens exactly once.
                                            if (pos == switchAt)
                                                unit->SetBypass(t.then);
                                        });
        const size_t peak = PeakAt(out);
        // Expected at the latency read in the starting state, so the unit must keep its timing
        // across the switch.
        Check(r == noErr && peak == at + static_cast<size_t>(latency),
              std::string("bypass switched ") + t.name + " mid-stream keeps the timing",
              StatusText(r) + ", impulse at " + std::to_string(peak) + ", expected " +
                  std::to_string(at + static_cast<size_t>(latency)));
    }
}

void Validator::CheckSilenceAndReset()
{
    {
        auto unit = OpenReady(44100.0, 2, 512);
        const int latency = unit->LatencySamples();
        // One second of zeros.
        const Channels silence(2, std::vector<float>(44100, 0.0f));
        FeedFrom(*unit, silence);
        Channels out(2);
        const OSStatus r = RenderStream(*unit, 44100, {512}, out);
        // Measured from the latency on; what the unit emits before that is not checked.
        const float peak = PeakFrom(out, static_cast<size_t>(latency));
        Check(r == noErr && peak < kSilent,
              "silence in gives silence out once the latency has passed",
              StatusText(r) + ", level " + std::to_string(peak));
    }
    // Runs processing and bypassed, each on its own unit.
    for (bool bypass : {false, true})
    {
        auto unit = OpenReady(44100.0, 2, 512);
        unit->SetBypass(bypass);
        const Channels noise = Noise(2, 16384, 9);
        FeedFrom(*unit, noise);
        Channels out(2);
        // The status of this first stream is not checked; it only fills the unit's state.
        RenderStream(*unit, 16384, {512}, out);
        unit->Reset();
        // An empty Channels feeds silence on every channel and at every time.
        const Channels silence;
        FeedFrom(*unit, silence);
        Channels after;
        // Rendering continues at sample time 16384 for 16 blocks, and the fill of 1.0 also fails a
        // unit that writes nothing.
        const OSStatus r = RenderAt(*unit, 16384.0, 8192, 1.0f, after);
        const float peak = PeakFrom(after, 0);
        Check(r == noErr && peak < kSilent,
              std::string("Reset clears the tail") + (bypass ? " (bypassed)" : ""),
              StatusText(r) + ", level " + std::to_string(peak) + " after the reset");
    }
}

void Validator::CheckNonFiniteInput()
{
    // Each value is tested on its own unit.
    const float bad[] = {NAN, INFINITY, -INFINITY};
    for (float value : bad)
    {
        auto unit = OpenReady(44100.0, 2, 512);
        Channels in = Noise(2, 44100, 11);
        // Positions 5000, 5007 up to 5098 give 15 bad samples; i % 2 alternates them between
        // channel 0 and channel 1.
        for (size_t i = 5000; i < 5100; i += 7)
            in[i % 2][i] = value;
        FeedFrom(*unit, in);
        Channels out(2);
        const OSStatus r = RenderStream(*unit, 44100, {512}, out);
        // Any non-finite sample anywhere in the output makes PeakFrom infinite and fails the
        // check.
        Check(r == noErr && std::isfinite(PeakFrom(out, 0)),
              std::string("input with ") + std::to_string(value) + " samples gives finite output",
              StatusText(r));
    }
}
