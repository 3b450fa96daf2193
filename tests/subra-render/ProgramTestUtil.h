// SPDX-License-Identifier: MIT
// What the tests of the built subra-render program share: sound files made and read back with
// the tool's own reader and writer, byte comparisons, and a fixture with a fresh directory.
#pragma once

#include "RunProgram.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace subra_render_test
{

constexpr double kPi = 3.14159265358979323846;
inline const std::string kProgram = SUBRA_RENDER_PROGRAM;

struct Sound
{
    int channels = 0;
    int rate = 0;
    int format = 0;
    std::vector<float> samples; // interleaved
    size_t Frames() const { return samples.size() / static_cast<size_t>(channels); }
    float At(size_t frame, int ch) const { return samples[frame * channels + ch]; }
};

inline Sound ReadSound(const std::string& path)
{
    SoundFileReader r(path);
    Sound s;
    s.channels = r.GetChannels();
    s.rate = r.GetSampleRate();
    s.format = r.GetFormat();
    std::vector<float> block(4096 * static_cast<size_t>(s.channels));
    while (int n = r.Read(block.data(), 4096))
        s.samples.insert(s.samples.end(), block.begin(), block.begin() + n * s.channels);
    return s;
}

// A bass line with harmonics and some upper content: something for the effect to find.
inline void WriteMusic(const std::string& path, int channels, int rate, double seconds,
                       int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT, double level = 0.3)
{
    const int frames = static_cast<int>(seconds * rate);
    std::vector<float> x(static_cast<size_t>(frames) * channels);
    uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double f = t < seconds / 2 ? 55.0 : 73.4;
        noise = noise * 1664525u + 1013904223u;
        const double n = (noise >> 8) / 8388608.0 - 1.0;
        for (int ch = 0; ch < channels; ++ch)
        {
            double v = std::sin(2 * kPi * f * t) + 0.5 * std::sin(2 * kPi * 2 * f * t + ch) +
                       0.25 * std::sin(2 * kPi * 3 * f * t) + 0.2 * std::sin(2 * kPi * 880 * t) +
                       0.05 * n;
            x[static_cast<size_t>(i) * channels + ch] = static_cast<float>(level * v / 2.0);
        }
    }
    SoundFileWriter w(path, format, channels, rate);
    w.Write(x.data(), frames);
    w.Commit();
}

/// The names, in order (directory listings come in no particular one).
inline std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string FileBytes(const std::string& path)
{
    return ReadText(path);
}

/// Empty when the files are byte for byte the same, else where they first differ.
inline std::string FileDifference(const std::string& a, const std::string& b)
{
    const std::string x = FileBytes(a), y = FileBytes(b);
    if (x == y)
        return "";
    size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i])
        ++i;
    return "sizes " + std::to_string(x.size()) + " and " + std::to_string(y.size()) +
           ", first difference at byte " + std::to_string(i);
}

/// A fresh directory per test, and the program run in it.
class SubraRenderProgram : public testing::Test
{
protected:
    ProgramResult Run(const std::vector<std::string>& args)
    {
        return RunProgram(kProgram, args, dir.Path());
    }
    std::string F(const std::string& name) const { return dir.File(name); }

    TempDir dir;
};

inline std::string Expand(const std::string& s, const std::string& dir)
{
    std::string out;
    for (char c : s)
        out += c == '@' ? dir : std::string(1, c);
    return out;
}

// Runs the program with its standard error on a pseudo-terminal and returns what the
// terminal received. The terminal is read while the program runs, so that a full
// terminal buffer never blocks it.
inline ProgramResult RunOnTerminal(const std::vector<std::string>& args, const std::string& scratch,
                                   std::string& shown)
{
    shown.clear();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return {};
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
            shown.append(buf, static_cast<size_t>(n));
    });
    const ProgramResult r = RunProgram(kProgram, args, scratch, terminal);
    ::close(terminal); // the reader sees the end once no one holds the terminal
    reader.join();
    ::close(master);
    return r;
}

} // namespace subra_render_test
