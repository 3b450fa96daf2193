// SPDX-License-Identifier: MIT
// The built subra-render on inputs that are not what they claim: damaged sound files, samples
// that are not numbers, state files that are not states. Damage is reported, never passed off
// as a shorter or silently altered render.
#include "ProgramTestUtil.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <thread>

namespace
{

using namespace subra_render_test;

/// Replaces `count` bytes at `at` with 0x55.
void Overwrite(const std::string& path, long at, size_t count)
{
    // Opening for both reading and writing keeps the existing bytes and size; the write then
    // replaces bytes from `at` onward in place instead of truncating the file.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f << std::string(count, '\x55');
}

long FileSize(const std::string& path)
{
    struct stat st
    {
    };
    // Returns -1 when stat fails, else the byte count that the damage lambdas scale to pick where
    // to cut or overwrite.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

/// Frames libsndfile decodes from the file before it stops, read directly.
long DecodableFrames(const std::string& path)
{
    SF_INFO info{};
    // A file libsndfile cannot open gives -1, which keeps it apart from a file that opens but
    // yields 0 frames.
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return -1;
    // One block holds 4096 frames of interleaved samples, so its length scales with the channel
    // count.
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    long total = 0;
    // The loop stops at the first read that returns 0 or less, whether at the end or at damage, so
    // the total is what really decodes and not the length the header declares.
    for (sf_count_t n; (n = sf_readf_float(f, block.data(), 4096)) > 0;)
        total += static_cast<long>(n);
    sf_close(f);
    return total;
}

// ---- Damaged sound files ----------------------------------------------------------------

struct DamageCase
{
    // Shown by PrintTo as the case's name in gtest output.
    const char* name;
    // File name inside the test directory, resolved with F.
    const char* file;
    // libsndfile format flags that WriteMusic writes the undamaged file in.
    int format;
    /// Damages the file made at `path`; returns the path to give the program (which may be
    /// a FIFO fed by `feeder`).
    std::string (*damage)(const std::string& path, std::thread& feeder);
    const char* pattern; // the whole error line after "subra-render: "; "@" is the directory
};

// Without this overload gtest would print the struct as raw bytes; with it each instantiated case
// is labelled by its name.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubraRenderDamagedInput : public SubraRenderProgram,
                                public testing::WithParamInterface<DamageCase>
{
};

// Each case starts from 10 s of mono audio at 8000 Hz (80000 frames), damages it, and then
// requires exit status 1, exactly one matching error line on stderr, nothing on stdout and no new
// file in the directory.
TEST_P(SubraRenderDamagedInput, FailsSayingWhereTheInputEnded)
{
    const DamageCase& c = GetParam();
    WriteMusic(F(c.file), 1, 8000, 10.0, c.format);
    // Stays unjoinable unless a damage function starts a writer thread.
    std::thread feeder;
    const std::string input = c.damage(F(c.file), feeder);
    // Listed after the damage, so the damaged input or its FIFO already counts as present; any
    // extra entry afterwards is output the failed render left behind.
    const std::vector<std::string> before = Sorted(dir.List());

    const ProgramResult r = Run({input, F("out.wav")});
    // Destroying a joinable std::thread calls std::terminate, so the feeder is joined once the
    // program has finished reading.
    if (feeder.joinable())
        feeder.join();
    EXPECT_EQ(r.status, 1);
    // Expand puts the directory in for "@"; with the trailing newline and regex_match, all of
    // stderr must be that single line.
    std::string pattern = "subra-render: " + Expand(c.pattern, dir.Path()) + "\n";
    EXPECT_TRUE(std::regex_match(r.err, std::regex(pattern))) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Sorted(dir.List()), before) << "a failed render left a file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubraRenderDamagedInput,
    testing::Values(
        DamageCase{"Ogg with a damaged page", "d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                   [](const std::string& path, std::thread&) {
                       // Writes 200 bytes of 0x55 from the middle of the file, which corrupts Ogg
                       // data while the file keeps its full size.
                       Overwrite(path, FileSize(path) / 2, 200);
                       return path;
                   },
                   "input '@/d\\.ogg' ends after [0-9]+\\.[0-9]{2} s \\([0-9]+ frames\\) of its "
                   "declared 10\\.00 s \\(80000 frames\\): the file is damaged or incomplete"},
        DamageCase{"FLAC cut short", "c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                   [](const std::string& path, std::thread&) {
                       // Keeps 3/5 of the bytes; this case only fixes the start of the message,
                       // and anything may follow the colon.
                       EXPECT_EQ(::truncate(path.c_str(), FileSize(path) * 3 / 5), 0);
                       return path;
                   },
                   "error reading input '@/c\\.flac' after [0-9]+\\.[0-9]{2} s \\([0-9]+ "
                   "frames\\): .+"},
        // Through a pipe libsndfile cannot see the file's size and trusts the header.
        DamageCase{"WAV cut short, through a pipe", "w.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                   [](const std::string& path, std::thread& feeder) {
                       const std::string bytes = FileBytes(path);
                       // The header size is what is left after 80000 frames of 2 bytes each
                       // (160000 bytes), since the file is 16-bit mono.
                       const size_t header = bytes.size() - 80000 * 2;
                       const std::string fifo = path + ".pipe";
                       // A FIFO has no size to check, so the program cannot compare the header's
                       // length with the file's.
                       EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
                       ::unlink(path.c_str());
                       // Opening the FIFO for writing blocks until the program opens it for
                       // reading; the header plus 50000 frames is 6.25 s at 8000 Hz, and closing
                       // the stream gives end of file there.
                       feeder = std::thread([fifo, part = bytes.substr(0, header + 50000 * 2)] {
                           std::ofstream(fifo, std::ios::binary) << part;
                       });
                       return fifo;
                   },
                   "input '@/w\\.wav\\.pipe' ends after 6\\.25 s \\(50000 frames\\) of its "
                   "declared 10\\.00 s \\(80000 frames\\): the file is damaged or incomplete"}));

// An Ogg stream without its end declares no length (libsndfile reports the largest count it
// has); what it holds renders whole, and the progress bar counts the real length.
TEST_F(SubraRenderProgram, OggWithoutItsEndRendersWhatItHoldsWithTheRealLength)
{
    // 8 s at 8000 Hz is 64000 frames; cutting to 4/5 of the bytes removes the stream's end.
    WriteMusic(F("t.ogg"), 1, 8000, 8.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    ASSERT_EQ(::truncate(F("t.ogg").c_str(), FileSize(F("t.ogg")) * 4 / 5), 0);
    // The expectations use the frames that really decode, because where the cut lands in the audio
    // depends on the encoder.
    const long frames = DecodableFrames(F("t.ogg"));
    // Strictly between 3 s (24000 frames) and the full 64000 frames, so the cut both removed audio
    // and left enough to render.
    ASSERT_GT(frames, 3 * 8000);
    ASSERT_LT(frames, 8 * 8000);

    std::string shown;
    // Whatever the program shows on the terminal, progress bar included, is collected in shown.
    const ProgramResult r = RunOnTerminal({F("t.ogg"), F("out.wav")}, dir.Path(), shown);
    ASSERT_EQ(r.status, 0);
    char length[32];
    // For example, 51200 frames gives "6.4", so the final bar must read "100%  6.4 / 6.4 s": both
    // figures are the decoded length.
    std::snprintf(length, sizeof length, "%.1f", frames / 8000.0);
    EXPECT_NE(shown.find("100%  " + std::string(length) + " / " + length + " s"), std::string::npos)
        << shown;
    // The output must hold exactly the decoded frames, neither padded to a declared length nor cut
    // short.
    EXPECT_EQ(ReadSound(F("out.wav")).Frames(), static_cast<size_t>(frames));
}

// ---- Samples that are not numbers -------------------------------------------------------

TEST_F(SubraRenderProgram, NonFiniteSamplesAreSilenceCountedAndLeftOutOfThePeak)
{
    const int frames = 8000;
    // Stereo and interleaved, so sample 2*i+ch is channel ch of frame i; 16000 samples in all.
    std::vector<float> x(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            x[static_cast<size_t>(2 * i + ch)] =
                static_cast<float>(0.3 * std::sin(2 * kPi * 55.0 * i / 8000));
    // Index 1001 is frame 500, right channel; 0.75 lies above the sine's 0.3, so it is the peak,
    // and 20*log10(0.75) is about -2.5 dBFS.
    x[1001] = 0.75f; // the finite peak
    // Five NaN, three +inf and two -inf make the 10 samples the warning counts; every index is
    // below 16000.
    for (size_t at : {10, 500, 3001, 7000, 7999})
        x[at] = NAN;
    for (size_t at : {20, 4000, 9000})
        x[at] = INFINITY;
    for (size_t at : {33, 15000})
        x[at] = -INFINITY;
    {
        // The block ends the writer's lifetime before the program reads the file.
        SoundFileWriter w(F("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 8000);
        w.Write(x.data(), frames);
        w.Commit();
    }
    const ProgramResult r = Run({F("in.wav"), F("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "subra-render: warning: 10 input samples were infinite or not a number; they "
                     "were rendered as silence\n");
    // rfind from position 0 returns 0 only when r.out starts with this text, so this is a prefix
    // check; an infinity counted in the peak would change the dBFS shown.
    EXPECT_EQ(r.out.rfind("1.00 s, 8000 Hz, stereo, peak in -2.5 dBFS, out ", 0), 0u) << r.out;
    // A non-finite sample reaching the peak could turn the reading into "n/a"; the peak must stay
    // a number.
    EXPECT_EQ(r.out.find("n/a"), std::string::npos) << r.out;
    for (float v : ReadSound(F("out.wav")).samples)
        ASSERT_TRUE(std::isfinite(v));
}

// ---- State files ----------------------------------------------------------------------------

struct StateCase
{
    const char* name;
    const char* file;
    // Returning an empty string means a directory is made at the path instead of a file.
    std::string (*make)(const std::string& defaults); // the file's bytes, from a default state
    const char* pattern; // the whole error line after "subra-render: "; "@" is the directory
};

// Labels each state case by its name in gtest output.
void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubraRenderStateFiles : public SubraRenderProgram,
                              public testing::WithParamInterface<StateCase>
{
};

// Replaces the 8-byte double in slot index, e.g. index 2 covers bytes 16 to 23; the expected
// messages tie slot 2 to PhantomMix and slot 4 to SubMix.
std::string WithValue(std::string state, int index, double v)
{
    std::memcpy(&state[static_cast<size_t>(index) * 8], &v, 8); // little-endian, as this machine
    return state;
}

TEST_P(SubraRenderStateFiles, AreCheckedLikeTheCommandLine)
{
    const StateCase& c = GetParam();
    WriteMusic(F("in.wav"), 1, 8000, 0.2);
    // The default state is whatever the program itself saves after a quiet render, so each case
    // starts from real bytes.
    ASSERT_EQ(Run({"--save-state", F("default.state"), "-q", F("in.wav"), F("d.wav")}).status, 0);
    const std::string bytes = c.make(FileBytes(F("default.state")));
    // The "a directory" case returns no bytes, and a directory takes the file's name.
    if (bytes.empty())
        ASSERT_EQ(::mkdir(F(c.file).c_str(), 0755), 0);
    else
        std::ofstream(F(c.file), std::ios::binary) << bytes;
    // Listed after the state file exists, so only output from the refused render would differ.
    const std::vector<std::string> before = Sorted(dir.List());

    const ProgramResult r = Run({"--state", F(c.file), F("in.wav"), F("out.wav")});
    EXPECT_EQ(r.status, 1);
    const std::string pattern = "subra-render: " + Expand(c.pattern, dir.Path()) + "\n";
    EXPECT_TRUE(std::regex_match(r.err, std::regex(pattern))) << r.err;
    // A refused state must stop the render before out.wav is created.
    EXPECT_EQ(Sorted(dir.List()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubraRenderStateFiles,
    testing::Values(
        StateCase{"random bytes", "random.state",
                  [](const std::string&) {
                      // 64 bytes is the saved state's size, so the length check passes and only
                      // the values can be refused.
                      std::string s(64, '\0');
                      // A fixed seed makes the bytes identical on each run; each step keeps the
                      // generator's top byte.
                      uint32_t x = 2463534242u;
                      for (char& b : s)
                      {
                          x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                          b = static_cast<char>(x >> 24);
                      }
                      return s;
                  },
                  "state file '@/random\\.state' is refused: Threshold = \\S+ is (not a finite "
                  "number|out of range: Threshold takes -120 to 0 dB)"},
        StateCase{"text", "text.state",
                  [](const std::string&) {
                      // Padding with spaces and cutting to exactly 64 bytes gets the text past the
                      // size check, so it fails on its first value; the pattern accepts either
                      // refusal, as text bytes can read as a non-finite or out-of-range double.
                      return std::string(
                                 "PhantomMix=70 SubMix=40: settings as text, not a state.\n")
                          .substr(0, 64)
                          .append(64, ' ')
                          .substr(0, 64);
                  },
                  "state file '@/text\\.state' is refused: Threshold = \\S+ is (not a finite "
                  "number|out of range: Threshold takes -120 to 0 dB)"},
        StateCase{"a value out of range", "mix.state",
                  [](const std::string& d) { return WithValue(d, 2, 1000.0); },
                  "state file '@/mix\\.state' is refused: PhantomMix = 1000 is out of range: "
                  "PhantomMix takes 0 to 100 %"},
        StateCase{"an infinite value", "inf.state",
                  [](const std::string& d) { return WithValue(d, 4, INFINITY); },
                  "state file '@/inf\\.state' is refused: SubMix = inf is not a finite number"},
        StateCase{"one byte too many", "long.state", [](const std::string& d) { return d + "x"; },
                  "state file '@/long\\.state' has more than 64 bytes; a saved state has 64"},
        StateCase{"a directory", "dir.state", [](const std::string&) { return std::string(); },
                  "cannot read state file '@/dir\\.state': it is a directory"}));

} // namespace
