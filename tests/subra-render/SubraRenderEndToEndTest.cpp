// SPDX-License-Identifier: MIT
// subra-render run as a user runs it: the built program, the plugin's component bundle
// loaded through the host library, small generated sound files in a fresh directory.
#include "ProgramTestUtil.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace
{

using namespace subra_render_test;

// --list-params prints the table and exits with status 0 and an empty standard error. The rows
// come in the same order as the eight doubles of a saved state tested below. The unit column is
// blank for SubOrder, MonoOut and AdaptivePhant.
TEST_F(SubraRenderProgram, ListsThePluginsParameters)
{
    const ProgramResult r = Run({"--list-params"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "name                  min         max     default  unit\n"
                     "Threshold            -120           0        -100  dB\n"
                     "PhantomFreq             1         500          20  Hz\n"
                     "PhantomMix              0         100          50  %\n"
                     "SubOrder              1.5         4.5         1.5\n"
                     "SubMix                  0         100           0  %\n"
                     "OutGain               -12          12           0  dB\n"
                     "MonoOut                 0           1           0\n"
                     "AdaptivePhant           0           1           0\n");
}

// With both mixes at 0 the effect adds nothing: the output is the input delayed by the
// latency, apart from the fade-in of the first block and the ripple of the windows'
// overlap-add (about 3e-5 of the signal).
struct AlignCase
{
    int channels;
    int rate;
    int block;
    double seconds;
    // Samples by which the plain render lags the input. The cases below expect 2048 at 22050 to
    // 48000 Hz and 4096 at 96000 Hz.
    int latency;
};

// Lets gtest name a failing case by channels, rate and block instead of raw bytes; seconds and
// latency are left out.
void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.channels << " ch, " << c.rate << " Hz, block " << c.block;
}

class SubraRenderAlignment : public SubraRenderProgram,
                             public testing::WithParamInterface<AlignCase>
{
};

TEST_P(SubraRenderAlignment, CompensatedOutputHasTheInputsLengthAndLinesUpWithIt)
{
    const AlignCase& c = GetParam();
    WriteMusic(F("in.wav"), c.channels, c.rate, c.seconds);
    // With both mixes at 0 the effect is a pure delay. The same options feed both runs, so the two
    // outputs differ only by --compensate.
    const std::vector<std::string> mixesOff = {
        "--set", "PhantomMix=0", "--set", "SubMix=0", "--block", std::to_string(c.block), "-q"};
    std::vector<std::string> args = mixesOff;
    args.insert(args.end(), {"--compensate", F("in.wav"), F("comp.wav")});
    ProgramResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is not a terminal";
    EXPECT_EQ(r.out, "") << "-q prints no summary";

    args = mixesOff;
    args.insert(args.end(), {F("in.wav"), F("delayed.wav")});
    r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;

    const Sound in = ReadSound(F("in.wav"));
    const Sound comp = ReadSound(F("comp.wav"));
    const Sound delayed = ReadSound(F("delayed.wav"));
    // Both renders keep the input's length. The plain render shifts the sound later rather than
    // growing, so its last latency frames of input never appear; the shifted comparison below
    // relies on this.
    ASSERT_EQ(comp.Frames(), in.Frames());
    ASSERT_EQ(delayed.Frames(), in.Frames());
    EXPECT_EQ(comp.channels, c.channels);
    EXPECT_EQ(comp.rate, c.rate);

    // From the second transform frame on (one latency's worth of samples) the
    // compensated output is the input.
    double worst = 0.0;
    size_t worstAt = 0;
    // Frames before the latency are skipped because the first block fades in. The 1e-4 limit
    // leaves room over the roughly 3e-5 overlap-add ripple. The worst frame is kept so that a
    // failure says where it happened.
    for (size_t i = static_cast<size_t>(c.latency); i < in.Frames(); ++i)
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const double d = std::fabs(comp.At(i, ch) - in.At(i, ch));
            if (d > worst)
            {
                worst = d;
                worstAt = i;
            }
        }
    EXPECT_LT(worst, 1e-4) << "at frame " << worstAt;

    // The plain render is the compensated one, later by exactly the latency.
    for (size_t i = 0; i < static_cast<size_t>(c.latency); ++i)
        for (int ch = 0; ch < c.channels; ++ch)
            ASSERT_EQ(delayed.At(i, ch), 0.0f) << "frame " << i;
    for (size_t i = static_cast<size_t>(c.latency); i < in.Frames(); ++i)
        for (int ch = 0; ch < c.channels; ++ch)
            ASSERT_EQ(delayed.At(i, ch), comp.At(i - c.latency, ch)) << "frame " << i;
}

// Blocks of 1 and 4096 are the limits named by the --block error. A block of 100 does not divide
// the latency. The 96000 Hz case doubles the latency.
INSTANTIATE_TEST_SUITE_P(Cases, SubraRenderAlignment,
                         testing::Values(AlignCase{2, 44100, 512, 1.5, 2048},
                                         AlignCase{1, 48000, 4096, 1.0, 2048},
                                         AlignCase{2, 96000, 100, 1.0, 4096},
                                         AlignCase{1, 22050, 1, 0.5, 2048}));

TEST_F(SubraRenderProgram, SavedStateReloadedGivesTheSameRender)
{
    WriteMusic(F("in.wav"), 2, 44100, 1.0);
    // Parameter names match regardless of case ("phantommix"). A single run writes both the render
    // a.wav and the state.
    ProgramResult r =
        Run({"--set", "phantommix=75", "--set", "SubMix=40", "--set", "SubOrder=2.5", "--set",
             "PhantomFreq=60", "--save-state", F("s.state"), "-q", F("in.wav"), F("a.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"--state", F("s.state"), "-q", F("in.wav"), F("b.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    // An empty FileDifference means the files match, so reloading the state must reproduce the
    // render exactly.
    EXPECT_EQ(FileDifference(F("a.wav"), F("b.wav")), "");

    // The state holds the eight values, in parameter order, as little-endian doubles.
    const std::string state = FileBytes(F("s.state"));
    ASSERT_EQ(state.size(), 64u);
    const double expected[8] = {-100, 60, 75, 2.5, 40, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
    {
        uint64_t bits = 0;
        // Byte 8*i+7 is read first and shifted up eight bits per step, so it ends as the most
        // significant byte. This is a little-endian decode that works on any host. Threshold keeps
        // its default -100, the four set values follow, and the last three stay at their defaults.
        for (int b = 7; b >= 0; --b)
            bits = (bits << 8) | static_cast<unsigned char>(state[static_cast<size_t>(8 * i + b)]);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        EXPECT_NEAR(v, expected[i], 1e-4) << "parameter " << i;
    }

    // --set after --state wins, and what it changes is audible.
    r = Run({"--state", F("s.state"), "--set", "SubMix=0", "-q", F("in.wav"), F("c.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(FileDifference(F("a.wav"), F("c.wav")), "");
}

TEST_F(SubraRenderProgram, SameOptionsGiveBitIdenticalFiles)
{
    WriteMusic(F("in.wav"), 2, 48000, 1.5);
    // A block of 300 does not divide the 2048-sample latency, so some blocks are partial.
    // Identical options go to all four outputs.
    const std::vector<std::string> opts = {"--set",   "SubMix=60", "--set", "AdaptivePhant=1",
                                           "--block", "300",       "-q"};
    for (const char* name : {"a.wav", "b.wav", "a.ogg", "b.ogg"})
    {
        std::vector<std::string> args = opts;
        args.insert(args.end(), {F("in.wav"), F(name)});
        const ProgramResult r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(FileDifference(F("a.wav"), F("b.wav")), "");
    // Ogg too, once its stream serial number is fixed; and the pages stay valid, every
    // sample of them decoded.
    EXPECT_EQ(FileDifference(F("a.ogg"), F("b.ogg")), "");
    // 1.5 s at 48000 Hz is 72000 frames, so every Ogg page must decode to the full length.
    EXPECT_EQ(ReadSound(F("a.ogg")).Frames(), 72000u);
    // The effect did something, so the comparison compares processed audio.
    const Sound in = ReadSound(F("in.wav")), out = ReadSound(F("a.wav"));
    double diff = 0.0;
    // Starts at frame 4096 to skip the fade-in and compares with the input 2048 frames earlier,
    // the latency at this rate. A maximum difference above 1e-3 on channel 0 shows that the
    // processing changed the sound.
    for (size_t i = 4096; i < in.Frames(); ++i)
        diff = std::max(diff, std::fabs(double(out.At(i, 0)) - in.At(i - 2048, 0)));
    EXPECT_GT(diff, 1e-3);
}

TEST_F(SubraRenderProgram, DemoRendersTwentySecondsAndSummarisesThem)
{
    const ProgramResult r = Run({"--demo", "--compensate", "--set", "SubMix=50", F("demo.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const Sound demo = ReadSound(F("demo.wav"));
    EXPECT_EQ(demo.channels, 2);
    EXPECT_EQ(demo.rate, 44100);
    // 20 s at 44100 Hz is 882000 frames, written as 32-bit float WAV.
    EXPECT_EQ(demo.Frames(), 20u * 44100u);
    EXPECT_EQ(demo.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    const std::string head = "20.00 s, 44100 Hz, stereo, peak in -6.0 dBFS, out ";
    ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
    double peakOut = 0, low = 0, mid = 0, speed = 0;
    int used = 0;
    // sscanf must fill all four numbers. %n does not count toward the return value; it stores how
    // many characters were consumed. Added to the head, that must equal the whole output, so
    // nothing follows the single line.
    ASSERT_EQ(std::sscanf(r.out.c_str() + head.size(),
                          "%lf dBFS, below 150 Hz %lf dB, 150-600 Hz %lf dB, %lfx real time\n%n",
                          &peakOut, &low, &mid, &speed, &used),
              4)
        << r.out;
    EXPECT_EQ(head.size() + static_cast<size_t>(used), r.out.size()) << "one line, nothing else";
    EXPECT_LE(peakOut, 6.0);
    EXPECT_GT(speed, 0.0);
    // A sub-octave mix of 50 % adds energy below 150 Hz.
    EXPECT_GT(low, 0.5) << r.out;
}

TEST_F(SubraRenderProgram, ClippedIntegerOutputIsAWarningWithTheCount)
{
    // The float render keeps samples beyond full scale, so it gives no warning and supplies the
    // reference count of clipped samples.
    WriteMusic(F("in.wav"), 2, 44100, 1.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1.6);
    const std::vector<std::string> loud = {"--set",          "OutGain=12", "--set",
                                           "PhantomMix=100", "-q",         F("in.wav")};
    std::vector<std::string> args = loud;
    args.push_back(F("float.wav"));
    ProgramResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The same render in 16 bits clips exactly the samples that the float file has
    // beyond full scale.
    const Sound f = ReadSound(F("float.wav"));
    long beyond = 0;
    // Each comparison adds 0 or 1. The count covers every channel, matching the number the warning
    // must print.
    for (float x : f.samples)
        beyond += std::fabs(x) > 1.0f;
    ASSERT_GT(beyond, 0);
    args = loud;
    args.insert(args.end(), {"--bits", "16", F("int.wav")});
    r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Clipping in integer output is only a warning: the status stays 0 and the file is kept.
    EXPECT_EQ(r.err,
              "subra-render: warning: " + std::to_string(beyond) +
                  " samples clipped at full scale in the WAV 16-bit output (lower OutGain or "
                  "use --float)\n");
    EXPECT_TRUE(FileExists(F("int.wav")));

    // FLAC holds no float samples: the advice names what works instead.
    args = loud;
    // With a float input and no --bits, FLAC output is 24-bit, as the warning states. The 16-bit
    // input of the container cases gives 16-bit FLAC instead.
    args.push_back(F("int.flac"));
    r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "subra-render: warning: " + std::to_string(beyond) +
                         " samples clipped at full scale in the FLAC 24-bit output (lower "
                         "OutGain, or write WAV or AIFF with --float)\n");
}

struct ContainerCase
{
    const char* name;
    std::vector<std::string> options;
    int format;
};

void PrintTo(const ContainerCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubraRenderContainers : public SubraRenderProgram,
                              public testing::WithParamInterface<ContainerCase>
{
};

TEST_P(SubraRenderContainers, OutputFormatFollowsTheExtensionAndOptions)
{
    // The input is 16-bit mono, 0.5 s at 32000 Hz, so every output must hold 16000 frames in one
    // channel.
    WriteMusic(F("in.wav"), 1, 32000, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(), {"-q", F("in.wav"), F(GetParam().name)});
    const ProgramResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Sound s = ReadSound(F(GetParam().name));
    EXPECT_EQ(s.format, GetParam().format);
    EXPECT_EQ(s.rate, 32000);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.Frames(), 16000u);
}

// WAV defaults to float even from a 16-bit input, and the upper-case ".WAV" still selects WAV.
// --bits selects integer depth. FLAC and Ogg use their own encodings.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubraRenderContainers,
    testing::Values(ContainerCase{"out.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                    ContainerCase{"out.WAV", {"--bits", "24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                    ContainerCase{"out.aiff", {"--bits", "32"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_32},
                    ContainerCase{"out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                    ContainerCase{"out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS}));

struct ErrorCase
{
    std::vector<std::string> args; // "@" at the start of an argument stands for the test directory
    // 1 where a file, its content or the plugin bundle fails; 2 where the arguments themselves are
    // wrong, as the cases below show.
    int status;
    std::string message; // the whole error line; "@" again for the directory
};

// Names the case by its arguments, with '@' left unexpanded.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    for (const std::string& a : c.args)
        *os << a << ' ';
}

class SubraRenderErrors : public SubraRenderProgram, public testing::WithParamInterface<ErrorCase>
{
};

TEST_P(SubraRenderErrors, OneLineTheRightStatusAndNoOutputFile)
{
    // Fixtures: a stereo and a six-channel sound, a text file with a .wav name, and a 9-byte state
    // file. The listing taken after them is exactly what a failed run must leave.
    WriteMusic(F("in.wav"), 2, 44100, 0.2);
    WriteMusic(F("six.wav"), 6, 44100, 0.2);
    std::ofstream(F("text.wav")) << "RIFF? no, only a text file pretending to be a sound file\n";
    std::ofstream(F("short.state")) << "too short";
    const std::vector<std::string> before = dir.List();

    std::vector<std::string> args;
    for (const std::string& a : GetParam().args)
        args.push_back(Expand(a, dir.Path()));
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.err, "subra-render: " + Expand(GetParam().message, dir.Path()) + "\n");
    EXPECT_EQ(r.out, "");
    std::vector<std::string> after = dir.List();
    // Both listings are sorted before comparison, so only the set of names counts, not the order
    // List returns.
    std::sort(after.begin(), after.end());
    std::vector<std::string> expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected) << "the failed run left a file behind";
}

// A bare '@' as OUTPUT names the directory itself; it fails on the extension with status 2. The
// missing bundle reports the loader's status code in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubraRenderErrors,
    testing::Values(
        ErrorCase{{"@/missing.wav", "@/out.wav"},
                  1,
                  "cannot read input '@/missing.wav': No such file or directory"},
        ErrorCase{{"@/text.wav", "@/out.wav"},
                  1,
                  "input '@/text.wav' is not in a format libsndfile can read (Format not "
                  "recognised.)"},
        ErrorCase{{"@/in.wav", "@/out.mp3"},
                  2,
                  "cannot tell the output format from '@/out.mp3': the name must end in .wav, "
                  ".aiff, .aif, .flac or .ogg"},
        ErrorCase{{"--bits", "32", "@/in.wav", "@/out.flac"},
                  2,
                  "FLAC holds at most 24 bits; use --bits 16 or 24"},
        ErrorCase{{"@/six.wav", "@/out.wav"},
                  1,
                  "input '@/six.wav' has 6 channels; only mono and stereo files can be processed"},
        ErrorCase{{"--set", "Bass=3", "@/in.wav", "@/out.wav"},
                  2,
                  "unknown parameter 'Bass' (known: Threshold, PhantomFreq, PhantomMix, SubOrder, "
                  "SubMix, OutGain, MonoOut, AdaptivePhant)"},
        ErrorCase{{"--set", "PhantomMix=100.5", "@/in.wav", "@/out.wav"},
                  2,
                  "PhantomMix = 100.5 is out of range: PhantomMix takes 0 to 100 %"},
        ErrorCase{{"--set", "threshold=-121", "@/in.wav", "@/out.wav"},
                  2,
                  "Threshold = -121 is out of range: Threshold takes -120 to 0 dB"},
        ErrorCase{{"--set", "SubMix", "@/in.wav", "@/out.wav"},
                  2,
                  "--set expects NAME=VALUE, got 'SubMix'"},
        ErrorCase{{"--block", "0", "@/in.wav", "@/out.wav"},
                  2,
                  "--block must be a whole number from 1 to 4096, got '0'"},
        ErrorCase{{"--block", "8192", "@/in.wav", "@/out.wav"},
                  2,
                  "--block must be a whole number from 1 to 4096, got '8192'"},
        ErrorCase{
            {"@/in.wav"}, 2, "expected INPUT and OUTPUT (or --demo OUTPUT), got 1 file argument"},
        ErrorCase{{"--volume", "3", "@/in.wav", "@/out.wav"}, 2, "unknown option '--volume'"},
        ErrorCase{{"@/in.wav", "@/nowhere/out.wav"},
                  1,
                  "cannot write output '@/nowhere/out.wav': No such file or directory"},
        ErrorCase{{"@/in.wav", "@"},
                  2,
                  "cannot tell the output format from '@': the name must end in .wav, .aiff, "
                  ".aif, .flac or .ogg"},
        ErrorCase{{"--state", "@/short.state", "@/in.wav", "@/out.wav"},
                  1,
                  "state file '@/short.state' has 9 bytes; a saved state has 64"},
        ErrorCase{{"--bundle", "@/none.component", "@/in.wav", "@/out.wav"},
                  1,
                  "cannot load the plugin from '@/none.component': cannot open the bundle folder "
                  "@/none.component: No such file or directory (status -3000)"}));

// A directory stands where the output should go. The run fails with status 1, and the listing
// shows that no temporary was left.
TEST_F(SubraRenderProgram, UnwritableDirectoryDestinationLeavesNothing)
{
    WriteMusic(F("in.wav"), 1, 44100, 0.2);
    ASSERT_EQ(::mkdir(F("taken.wav").c_str(), 0755), 0);
    const ProgramResult r = Run({F("in.wav"), F("taken.wav")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "subra-render: cannot write output '" + F("taken.wav") + "': it is a directory\n");
    std::vector<std::string> names = dir.List();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"in.wav", "taken.wav"}));
}

// RunOnTerminal puts standard error on a terminal and returns in shown what appeared there. A 4 s
// input gets a bar and a 2 s one does not. The bar is erased with a carriage return and the
// clear-line escape, and the summary still goes to standard output.
TEST_F(SubraRenderProgram, ProgressBarOnlyOnATerminal)
{
    WriteMusic(F("long.wav"), 1, 44100, 4.0);
    WriteMusic(F("short.wav"), 1, 44100, 2.0);
    std::string shown;
    ProgramResult r = RunOnTerminal({F("long.wav"), F("out.wav")}, dir.Path(), shown);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(shown.find("100%  4.0 / 4.0 s"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\033[K"), std::string::npos) << "the bar is not erased";
    EXPECT_EQ(r.out.rfind("4.00 s, 44100 Hz, mono, ", 0), 0u) << r.out;

    // Quiet, or too short: no bar even on a terminal. Not a terminal: see the alignment
    // tests, whose standard error stays empty.
    r = RunOnTerminal({"-q", F("long.wav"), F("out.wav")}, dir.Path(), shown);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(shown, "");
    r = RunOnTerminal({F("short.wav"), F("out.wav")}, dir.Path(), shown);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(shown, "");
}

} // namespace
