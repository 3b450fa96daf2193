// SPDX-License-Identifier: MIT
// Output checksums: fixed signals rendered through the plugin at several rates, channel counts,
// block sizes and parameter settings must give exactly the samples recorded when the table was
// written. Work on the audio path that must not change the sound (speed, refactoring) proves
// itself here bit for bit; a deliberate change of the sound updates the table in the same commit
// and says why. A failure prints the checksum the code gives now.
#include "SubraHarness.h"

#include "DemoSignal.h"
#include "NumericConstants.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{
using Signal = SubraHarness::Signal;

/// Seconds rendered per case: long enough for the tracker to follow notes through many hops
/// at every rate, short enough for the sanitizer build.
constexpr double kSeconds = 2.0;

enum class Source
{
    Demo,        // the first seconds of subra-render's demo bass line, played at the case's rate
    Sweep,       // an exponential sine sweep from 20 to 700 Hz
    SilenceTone, // one second of silence, then a 70 Hz tone
    HighTone,    // a 1 kHz tone, nothing in the bass
};

const char* SourceName(Source s)
{
    switch (s)
    {
    case Source::Demo:
        return "Demo";
    case Source::Sweep:
        return "Sweep";
    case Source::SilenceTone:
        return "SilenceTone";
    case Source::HighTone:
        return "HighTone";
    }
    return "?";
}

/// Parameter settings that between them move every parameter off its default.
const std::map<int, double> kSettings[] = {
    // 0: defaults
    {},
    // 1: both mixes full, one octave down
    {{Subra::kPhantomMix, 100.0}, {Subra::kSubMix, 100.0}, {Subra::kSubOrder, 1.5}},
    // 2: adaptive phantom, two octaves down, higher phantom frequency, some gain
    {{Subra::kAdaptivePhant, 1.0},
     {Subra::kSubOrder, 2.5},
     {Subra::kSubMix, 60.0},
     {Subra::kPhantomFreq, 50.0},
     {Subra::kOutGain, 3.0}},
    // 3: mono output, three octaves down, gain cut
    {{Subra::kMonoOut, 1.0},
     {Subra::kSubOrder, 3.5},
     {Subra::kSubMix, 100.0},
     {Subra::kPhantomMix, 80.0},
     {Subra::kOutGain, -6.0}},
    // 4: a threshold that drops the quieter partials, four octaves down, everything on
    {{Subra::kThreshold, -30.0},
     {Subra::kSubOrder, 4.5},
     {Subra::kSubMix, 80.0},
     {Subra::kPhantomMix, 70.0},
     {Subra::kPhantomFreq, 120.0},
     {Subra::kAdaptivePhant, 1.0},
     {Subra::kMonoOut, 1.0}},
};

struct Case
{
    Source source;
    double rate;
    int channels;
    int block;
    int setting;
    const char* checksum;
};

/// The stereo demo, converted once: 44.1 kHz samples, used at any rate as they stand.
const std::vector<float>& DemoSamples()
{
    static const DemoSignal demo;
    return demo.GetSamples();
}

/// The case's input channels; the right channel differs from the left in every source, so a
/// mix-up of the channels shows.
std::vector<Signal> MakeInput(Source source, double rate, int channels)
{
    const size_t n = static_cast<size_t>(kSeconds * rate);
    std::vector<Signal> in(static_cast<size_t>(channels), Signal(n, 0.0));
    for (int c = 0; c < channels; ++c)
    {
        Signal& s = in[static_cast<size_t>(c)];
        const double gain = c == 0 ? 1.0 : 0.8;
        switch (source)
        {
        case Source::Demo:
        {
            const std::vector<float>& demo = DemoSamples();
            for (size_t i = 0; i < n; ++i)
                s[i] = demo[2 * i + static_cast<size_t>(c)] * (c == 0 ? 1.0 : 0.9);
            break;
        }
        case Source::Sweep:
        {
            // Phase of an exponential sweep: f(t) = f0 (f1/f0)^(t/T).
            const double f0 = 20.0, f1 = 700.0, k = std::log(f1 / f0) / kSeconds;
            for (size_t i = 0; i < n; ++i)
            {
                const double t = static_cast<double>(i) / rate;
                s[i] = 0.5 * gain * std::sin(2.0 * kPi * f0 * (std::exp(k * t) - 1.0) / k + c);
            }
            break;
        }
        case Source::SilenceTone:
            for (size_t i = n / 2; i < n; ++i)
                s[i] = 0.6 * gain * std::sin(2.0 * kPi * 70.0 * static_cast<double>(i) / rate);
            break;
        case Source::HighTone:
            s = MakeTones({{1000.0, 0.4 * gain}}, rate, n, 0.3 * c);
            break;
        }
    }
    return in;
}

/// FNV-1a over the bit patterns of every output sample, channel after channel.
std::string Checksum(const std::vector<Signal>& out)
{
    uint64_t h = 14695981039346656037ULL;
    for (const Signal& s : out)
        for (double v : s)
        {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 8; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ULL;
            }
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

std::string CaseName(const Case& c)
{
    char name[96];
    std::snprintf(name, sizeof name, "%s_%dHz_%s_block%d_setting%d", SourceName(c.source),
                  static_cast<int>(c.rate), c.channels == 1 ? "mono" : "stereo", c.block,
                  c.setting);
    return name;
}

// Every source at every rate and channel count with both mixes full at block 512; every setting
// in mono and stereo at 48 kHz and block 64; the other block sizes, down to one sample, on the
// demo and the sweep with two settings.
const Case kCases[] = {
    {Source::Demo, 44100.0, 1, 512, 1, "f7125dae672443d0"},
    {Source::Demo, 44100.0, 2, 512, 1, "13b2c8059cd21f38"},
    {Source::Demo, 48000.0, 1, 512, 1, "92cb0db56dcb548b"},
    {Source::Demo, 48000.0, 2, 512, 1, "e49a6fac59fc6154"},
    {Source::Demo, 96000.0, 1, 512, 1, "4dac7f834cfce8f7"},
    {Source::Demo, 96000.0, 2, 512, 1, "ee3da2538ce18c17"},
    {Source::Sweep, 44100.0, 1, 512, 1, "81c8ab8d11b5b45d"},
    {Source::Sweep, 44100.0, 2, 512, 1, "2ff9458647a6002a"},
    {Source::Sweep, 48000.0, 1, 512, 1, "1a62ac6331a3a575"},
    {Source::Sweep, 48000.0, 2, 512, 1, "8984b20f35c475fb"},
    {Source::Sweep, 96000.0, 1, 512, 1, "f26faf14ff604321"},
    {Source::Sweep, 96000.0, 2, 512, 1, "9badc8c79537c7eb"},
    {Source::SilenceTone, 44100.0, 1, 512, 1, "e9dc218513a5abf4"},
    {Source::SilenceTone, 44100.0, 2, 512, 1, "ff496c163c3e46a7"},
    {Source::SilenceTone, 48000.0, 1, 512, 1, "60f3d30c42f13490"},
    {Source::SilenceTone, 48000.0, 2, 512, 1, "cdd5e48f7b3bd877"},
    {Source::SilenceTone, 96000.0, 1, 512, 1, "237a1bef2169512b"},
    {Source::SilenceTone, 96000.0, 2, 512, 1, "9567b5b09d4654eb"},
    {Source::HighTone, 44100.0, 1, 512, 1, "7401674f8647919a"},
    {Source::HighTone, 44100.0, 2, 512, 1, "21d22704be057e7f"},
    {Source::HighTone, 48000.0, 1, 512, 1, "291b960505a5857b"},
    {Source::HighTone, 48000.0, 2, 512, 1, "37bd5f66bd9d7150"},
    {Source::HighTone, 96000.0, 1, 512, 1, "6a5a15210c2be2d3"},
    {Source::HighTone, 96000.0, 2, 512, 1, "7bb36a70fcbaf1d9"},

    {Source::Demo, 48000.0, 1, 64, 0, "81b3f3c65fb4746e"},
    {Source::Demo, 48000.0, 2, 64, 0, "9b8f1f16ad84ad39"},
    {Source::Demo, 48000.0, 1, 64, 1, "db4f04d4d67fcea5"},
    {Source::Demo, 48000.0, 2, 64, 1, "51ec5096eeff54b0"},
    {Source::Demo, 48000.0, 1, 64, 2, "8194721bc7613d88"},
    {Source::Demo, 48000.0, 2, 64, 2, "b378bd61c3f8136b"},
    {Source::Demo, 48000.0, 1, 64, 3, "5b142ee65d1a0b60"},
    {Source::Demo, 48000.0, 2, 64, 3, "3b70f4f923168379"},
    {Source::Demo, 48000.0, 1, 64, 4, "93eed6f1529e653b"},
    {Source::Demo, 48000.0, 2, 64, 4, "7de657ad6bf1712d"},
    {Source::Sweep, 48000.0, 2, 64, 2, "97156236f36f7aaf"},
    {Source::Sweep, 48000.0, 2, 64, 4, "c3e795152b6c60dd"},

    {Source::Demo, 44100.0, 2, 1, 1, "831d247591c983b5"},
    {Source::Demo, 44100.0, 2, 4096, 1, "259510b11f685e3c"},
    {Source::Demo, 44100.0, 2, 1, 4, "a0a0d4ae5496f14d"},
    {Source::Demo, 44100.0, 2, 4096, 4, "3e4a538d4a7b33e5"},
    {Source::Sweep, 96000.0, 1, 1, 2, "573328085cbf4d7c"},
    {Source::Sweep, 96000.0, 1, 4096, 2, "eaba92abb4adb1a0"},
    {Source::Sweep, 96000.0, 2, 4096, 3, "65bcfffe1f9e81d9"},
    {Source::SilenceTone, 44100.0, 2, 1, 3, "e94b9385ba8aa7a9"},
};

/// Names the case in test listings and failure messages.
[[maybe_unused]] void PrintTo(const Case& c, std::ostream* os)
{
    *os << CaseName(c);
}

class SubraChecksum : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P(SubraChecksum, OutputIsBitIdenticalToTheRecordedRender)
{
    const Case& c = GetParam();
    SubraHarness::Setup setup;
    setup.sampleRate = c.rate;
    setup.nIn = c.channels;
    setup.nOut = c.channels;
    setup.params = kSettings[c.setting];
    SubraHarness host(setup);
    const std::vector<Signal> out =
        host.Render(MakeInput(c.source, c.rate, c.channels), c.block, c.channels);
    EXPECT_EQ(Checksum(out), c.checksum);
}

INSTANTIATE_TEST_SUITE_P(Renders, SubraChecksum, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& testCase) {
                             return CaseName(testCase.param);
                         });
