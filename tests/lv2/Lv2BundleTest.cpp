// SPDX-License-Identifier: MIT
// The built bundle as LV2 hosts see it: the lilv tools list both plugins with every port and
// the editor's UI, the Turtle parses, lv2apply renders the same samples as subra-render, and
// the latency the module reports is the delay subra-render's output shows.
#include "../subra-render/RunProgram.h"
#include "../subra-render/TempDir.h"

#include <lv2/core/lv2.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Path of the built bundle folder; the tests load its binary and Turtle files directly, and hand
// its parent folder to the lilv tools.
const std::string kBundle = SUBRA_LV2_BUNDLE;
const std::string kStereo = "urn:tarnwig:zt-subra:stereo";
const std::string kMono = "urn:tarnwig:zt-subra:mono";

using Channels = std::vector<std::vector<float>>;

/// Runs an LV2 tool with LV2_PATH holding only the build's bundle folder and Debian's.
ProgramResult RunLv2Tool(const std::string& program, const std::vector<std::string>& args,
                         const TempDir& dir)
{
    // Cuts at the last slash to get the folder that holds the bundle, since LV2_PATH lists folders
    // of bundles: "/x/lv2/ZT-Subra.lv2" gives "/x/lv2".
    const std::string folder = kBundle.substr(0, kBundle.rfind('/'));
    // Overwrites any inherited LV2_PATH in this process's own environment, so it stays set for
    // every later call too.
    setenv("LV2_PATH", (folder + ":/usr/lib/lv2").c_str(), 1);
    return RunProgram(program, args, dir.Path());
}

// Interleaves the channels as frame i, channel c at index i * channels + c and writes a 32-bit
// float WAV. Every channel must be as long as channel 0, and there must be at least one channel.
// The result is true only when every frame was written.
bool WriteFloatWav(const std::string& path, const Channels& channels, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    const size_t n = channels[0].size();
    std::vector<float> frames(n * channels.size());
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < channels.size(); ++c)
            frames[i * channels.size() + c] = channels[c][i];
    const sf_count_t written = sf_writef_float(f, frames.data(), static_cast<sf_count_t>(n));
    sf_close(f);
    return written == static_cast<sf_count_t>(n);
}

// Reverses WriteFloatWav's interleaving. It returns an empty Channels when the file cannot be
// opened, which the callers' channel-count assertions then reject.
Channels ReadWav(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return {};
    std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    Channels out(static_cast<size_t>(info.channels),
                 std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t i = 0; i < out[0].size(); ++i)
        for (size_t c = 0; c < out.size(); ++c)
            out[c][i] = frames[i * out.size() + c];
    return out;
}

/// A bass line with harmonics, channels slightly different, a little high content.
Channels BassLine(int channels, int rate, double seconds)
{
    // 44100 Hz for 1.5 s gives 66150 frames.
    const size_t n = static_cast<size_t>(rate * seconds);
    Channels s(static_cast<size_t>(channels), std::vector<float>(n));
    for (size_t c = 0; c < s.size(); ++c)
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / rate;
            // The pitch steps from 55 Hz to 73.4 Hz halfway through, so the effect meets a change
            // of note.
            const double f0 = t < seconds / 2 ? 55.0 : 73.4;
            // The parts are a fundamental of 0.35, a second harmonic of 0.2 shifted by 0.3 rad per
            // channel, and a 0.04 tone at 1700 Hz on channel 0 and 2200 Hz on channel 1. Their
            // peaks add to at most 0.59, below full scale.
            s[c][i] = static_cast<float>(0.35 * std::sin(2 * M_PI * f0 * t) +
                                         0.2 * std::sin(4 * M_PI * f0 * t + 0.3 * c) +
                                         0.04 * std::sin(2 * M_PI * (1700.0 + 500.0 * c) * t));
        }
    return s;
}

/// The latency the module reports at a rate, read from its port after an empty first run.
float ModuleLatency(double rate, const std::string& uri)
{
    // Loads the plugin binary without any host. RTLD_LOCAL keeps its symbols out of the test's
    // namespace.
    void* module = dlopen((kBundle + "/ZT-Subra.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return -1.0f;
    // lv2_descriptor(i) yields descriptors until it returns null, which ends the loop below.
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(module, "lv2_descriptor"));
    // -1 survives when the module does not load, no descriptor has this URI, or instantiation
    // fails. None of those can match a measured delay.
    float latency = -1.0f;
    for (uint32_t i = 0; entry && entry(i); ++i)
    {
        const LV2_Descriptor* d = entry(i);
        if (uri != d->URI)
            continue;
        // No host features at all; the module must still instantiate.
        const LV2_Feature* none[] = {nullptr};
        LV2_Handle h = d->instantiate(d, rate, kBundle.c_str(), none);
        if (!h)
            break;
        // The latency port follows the eight parameter ports.
        d->connect_port(h, 8, &latency);
        d->activate(h);
        // A zero-frame run between activate and deactivate lets the plugin write its latency
        // output without processing audio.
        d->run(h, 0);
        d->deactivate(h);
        d->cleanup(h);
    }
    dlclose(module);
    return latency;
}
} // namespace

TEST(Lv2Bundle, LilvToolsListBothPluginsWithEveryPort)
{
    TempDir dir;
    const ProgramResult ls = RunLv2Tool(LV2LS_PROGRAM, {}, dir);
    ASSERT_EQ(ls.status, 0) << ls.err;
    // The trailing newline keeps a URI from matching as the prefix of a longer one.
    EXPECT_NE(ls.out.find(kMono + "\n"), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find(kStereo + "\n"), std::string::npos) << ls.out;

    const struct
    {
        std::string uri;
        std::vector<std::string> audio;
    } plugins[] = {{kMono, {"in", "out"}}, {kStereo, {"in_l", "in_r", "out_l", "out_r"}}};
    for (const auto& p : plugins)
    {
        const ProgramResult info = RunLv2Tool(LV2INFO_PROGRAM, {p.uri}, dir);
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("Has latency:       yes, reported by port 8"), std::string::npos)
            << info.out;
        // These finds depend on lv2info's exact text layout, spaces and tabs included.
        EXPECT_NE(info.out.find("Presets: \n\t         -\n"), std::string::npos) << info.out;
#ifdef SUBRA_LV2_UI_BINARY
        // The editor, as an X11 UI in the bundle.
        EXPECT_NE(info.out.find("UIs:\n\t\turn:tarnwig:zt-subra:ui\n\t\t\tClass:  "
                                "http://lv2plug.in/ns/extensions/ui#X11UI\n\t\t\tBinary: file://" +
                                kBundle + "/" SUBRA_LV2_UI_BINARY "\n"),
                  std::string::npos)
            << info.out;
#endif
        // The order is the eight parameters, then latency at port 8 (the port the line above
        // expects), then enabled, then the audio ports from 10.
        std::vector<std::string> symbols = {
            "Threshold", "PhantomFreq", "PhantomMix",    "SubOrder", "SubMix",
            "OutGain",   "MonoOut",     "AdaptivePhant", "latency",  "enabled"};
        symbols.insert(symbols.end(), p.audio.begin(), p.audio.end());
        for (size_t port = 0; port < symbols.size(); ++port)
        {
            const std::string block = "Port " + std::to_string(port) + ":";
            const size_t at = info.out.find(block);
            ASSERT_NE(at, std::string::npos) << p.uri << " " << block;
            // The first occurrence of this symbol line must be the first "Symbol:" after this
            // port's header. That catches both a wrong symbol and the same symbol listed earlier.
            EXPECT_EQ(info.out.find("Symbol:      " + symbols[port] + "\n"),
                      info.out.find("Symbol:", at))
                << p.uri << " " << block;
        }
        // Nothing past the last expected port: "Port 12:" for mono and "Port 14:" for stereo must
        // not appear.
        EXPECT_EQ(info.out.find("Port " + std::to_string(symbols.size()) + ":"), std::string::npos);
    }
}

TEST(Lv2Bundle, TurtleParses)
{
    TempDir dir;
    for (const char* file : {"manifest.ttl", "plugin.ttl", "presets.ttl"})
    {
        const std::string path = kBundle + "/" + file;
        // serdi converts each file to N-Triples. A zero status with empty stderr means it parsed
        // without warnings, and more than 100 bytes of output rules out a near-empty file.
        const ProgramResult r =
            RunProgram(SERDI_PROGRAM, {"-i", "turtle", "-o", "ntriples", path}, dir.Path());
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        EXPECT_EQ(r.err, "") << file;
        EXPECT_GT(r.out.size(), 100u) << file;
    }
}

TEST(Lv2Bundle, Lv2applyRendersWhatSubraRenderRenders)
{
    // lv2apply hands the plugin one frame per run, so subra-render renders with blocks of 1.
    const struct
    {
        std::string uri;
        int channels;
        int rate;
        std::vector<std::pair<std::string, std::string>> settings;
    } cases[] = {
        {kStereo, 2, 44100, {}},
        {kStereo,
         2,
         48000,
         {{"PhantomMix", "80"},
          {"SubMix", "45"},
          {"SubOrder", "2.5"},
          {"OutGain", "-6"},
          {"Threshold", "-70"}}},
        {kStereo, 2, 48000, {{"MonoOut", "1"}, {"AdaptivePhant", "1"}, {"PhantomFreq", "45.5"}}},
        {kMono, 1, 44100, {{"SubMix", "100"}, {"SubOrder", "4.5"}, {"PhantomMix", "0"}}},
        {kMono, 1, 96000, {{"AdaptivePhant", "1"}, {"OutGain", "3.5"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uri + " at " + std::to_string(c.rate));
        TempDir dir;
        ASSERT_TRUE(WriteFloatWav(dir.File("in.wav"), BassLine(c.channels, c.rate, 1.5), c.rate));
        std::vector<std::string> lv2Args = {"-i", dir.File("in.wav"), "-o", dir.File("lv2.wav")};
        std::vector<std::string> renderArgs = {"-q", "--float", "--block", "1"};
        for (const auto& s : c.settings)
        {
            // lv2apply takes the symbol and value as two arguments after -c, while subra-render
            // takes one "symbol=value" after --set.
            lv2Args.insert(lv2Args.end(), {"-c", s.first, s.second});
            renderArgs.insert(renderArgs.end(), {"--set", s.first + "=" + s.second});
        }
        // The plugin URI goes last, after every option.
        lv2Args.push_back(c.uri);
        renderArgs.insert(renderArgs.end(), {dir.File("in.wav"), dir.File("render.wav")});

        const ProgramResult lv2 = RunLv2Tool(LV2APPLY_PROGRAM, lv2Args, dir);
        ASSERT_EQ(lv2.status, 0) << lv2.err;
        const ProgramResult render = RunProgram(SUBRA_RENDER_PROGRAM, renderArgs, dir.Path());
        ASSERT_EQ(render.status, 0) << render.err;

        const Channels a = ReadWav(dir.File("lv2.wav")), b = ReadWav(dir.File("render.wav"));
        ASSERT_EQ(a.size(), static_cast<size_t>(c.channels));
        // Compares every sample bit for bit, which holds only if both paths process identically
        // with the same one-frame blocks.
        ASSERT_EQ(a, b);
        // The comparison means something only when the effect was heard.
        double energy = 0.0;
        for (float v : a[0])
            energy += static_cast<double>(v) * v;
        // The input's channel 0 has a mean square of about 0.082, or roughly 5400 over 66150
        // frames at 44100 Hz, so 10 only rejects output that is near silent.
        EXPECT_GT(energy, 10.0);
    }
}

TEST(Lv2Bundle, ReportedLatencyIsTheDelaySubraRenderShows)
{
    for (int rate : {44100, 48000, 96000})
    {
        SCOPED_TRACE(rate);
        // An impulse through the effect with both mixes at 0 comes out delayed by the latency.
        TempDir dir;
        // Far enough in that every frame overlapping it has seen it whole.
        const size_t at = static_cast<size_t>(rate / 8);
        Channels impulse(1, std::vector<float>(static_cast<size_t>(rate / 4), 0.0f));
        // With amplitude 0.5, the later 0.25 check requires at least half of the impulse to come
        // through, so the peak found is the impulse and not ringing.
        impulse[0][at] = 0.5f;
        ASSERT_TRUE(WriteFloatWav(dir.File("in.wav"), impulse, rate));
        const ProgramResult r =
            RunProgram(SUBRA_RENDER_PROGRAM,
                       {"-q", "--float", "--block", "1", "--set", "PhantomMix=0", "--set",
                        "SubMix=0", dir.File("in.wav"), dir.File("out.wav")},
                       dir.Path());
        ASSERT_EQ(r.status, 0) << r.err;
        const Channels out = ReadWav(dir.File("out.wav"));
        ASSERT_EQ(out.size(), 1u);
        // Index of the largest magnitude; with ties, the earliest one wins.
        size_t peak = 0;
        for (size_t i = 0; i < out[0].size(); ++i)
            if (std::fabs(out[0][i]) > std::fabs(out[0][peak]))
                peak = i;
        ASSERT_GT(std::fabs(out[0][peak]), 0.25f);

        for (const std::string& uri : {kMono, kStereo})
            EXPECT_EQ(ModuleLatency(rate, uri), static_cast<float>(peak - at)) << uri;
    }
}
