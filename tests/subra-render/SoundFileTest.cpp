// SPDX-License-Identifier: MIT
#include "RenderError.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// A sine advancing 0.01 rad per sample at 0.9 amplitude stays inside full scale, so the integer
// formats never clip. The phase runs across the interleaved samples, so channels differ too.
std::vector<float> Ramp(int frames, int channels)
{
    std::vector<float> v(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 0.9);
    return v;
}

// Reads 256 frames at a time until Read returns 0; each pass copies n * channels samples.
std::vector<float> ReadAll(SoundFileReader& r)
{
    std::vector<float> all, block(256 * static_cast<size_t>(r.GetChannels()));
    while (int n = r.Read(block.data(), 256))
        all.insert(all.end(), block.begin(), block.begin() + n * r.GetChannels());
    return all;
}

// Runs f and expects it to throw a RenderError with exit status 1, then returns the message. If
// nothing was thrown it records a failure and returns an empty string.
std::string ProcessingMessage(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const RenderError& e)
    {
        EXPECT_EQ(e.ExitStatus(), 1);
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return "";
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

struct RoundTrip
{
    const char* name;
    int format;
    int channels;
    int rate;
    float tolerance;
};

class SoundFileRoundTrip : public testing::TestWithParam<RoundTrip>
{
};

// The data is written in two uneven calls, 1000 then 2000 frames, so a second Write must append
// rather than restart.
TEST_P(SoundFileRoundTrip, ReadsBackWhatWasWritten)
{
    const RoundTrip& c = GetParam();
    TempDir dir;
    const std::string path = dir.File(c.name);
    const std::vector<float> data = Ramp(3000, c.channels);
    {
        SoundFileWriter w(path, c.format, c.channels, c.rate);
        w.Write(data.data(), 1000);
        w.Write(data.data() + 1000 * c.channels, 2000);
        // Before Commit the writer's data is not at the destination path.
        EXPECT_FALSE(FileExists(path)) << "the destination appeared before the commit";
        w.Commit();
        EXPECT_EQ(w.GetClippedCount(), 0);
    }
    // After the commit only the named file remains in the directory.
    EXPECT_EQ(dir.List(), std::vector<std::string>{c.name}) << "temporary file left behind";
    // Nothing that changes from run to run, like the time stamp of a peak chunk.
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("PEAK"), std::string::npos);

    SoundFileReader r(path);
    EXPECT_EQ(r.GetChannels(), c.channels);
    EXPECT_EQ(r.GetSampleRate(), c.rate);
    EXPECT_EQ(r.GetFormat(), c.format);
    const std::vector<float> back = ReadAll(r);
    ASSERT_EQ(back.size(), data.size());
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_NEAR(back[i], data[i], c.tolerance) << "sample " << i;
}

// Float formats must round-trip exactly. The integer tolerances sit slightly above one
// quantization step: 1/16000 against the 16-bit step of 1/32768, and 1/4e6 against the 24-bit step
// of 1/8388608.
INSTANTIATE_TEST_SUITE_P(
    Formats, SoundFileRoundTrip,
    testing::Values(RoundTrip{"f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 0.0f},
                    RoundTrip{"i.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 1.0f / 16000},
                    RoundTrip{"f.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, 96000, 0.0f},
                    RoundTrip{"i.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, 1.0f / 4e6f}));

TEST(SoundFileWriter, ClampsAndCountsSamplesBeyondFullScaleInIntegerFormats)
{
    TempDir dir;
    // Exactly ±1.0 is not clipping. 1.5, -2.0, 1.0001 and NaN are, which gives the count of 4
    // expected for the integer format.
    const std::vector<float> data = {0.5f, 1.0f, -1.0f, 1.5f, -2.0f, 1.0001f, NAN, 0.0f};
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_FLOAT})
    {
        // The subtype bits separate float from the integer encodings.
        const bool integer = (format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT;
        const std::string path = dir.File(integer ? "i.wav" : "f.wav");
        SoundFileWriter w(path, format, 1, 8000);
        w.Write(data.data(), static_cast<int>(data.size()));
        w.Commit();
        EXPECT_EQ(w.GetClippedCount(), integer ? 4 : 0);

        SoundFileReader r(path);
        const std::vector<float> back = ReadAll(r);
        ASSERT_EQ(back.size(), data.size());
        if (integer)
        {
            EXPECT_NEAR(back[3], 1.0f, 1e-4f); // saturated, not wrapped to negative
            EXPECT_NEAR(back[4], -1.0f, 1e-4f);
            EXPECT_EQ(back[6], 0.0f); // not-a-number written as silence
        }
        else
            EXPECT_EQ(back[3], 1.5f); // float keeps what lies beyond full scale
    }
}

// Dropping a writer without Commit must leave the directory empty.
TEST(SoundFileWriter, AbandonedWriterLeavesNothingBehind)
{
    TempDir dir;
    {
        SoundFileWriter w(dir.File("out.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100);
        const std::vector<float> data = Ramp(100, 2);
        w.Write(data.data(), 100);
        EXPECT_TRUE(dir.List().empty()) << "the temporary file has no name until it is complete";
    }
    EXPECT_TRUE(dir.List().empty());
}

TEST(SoundFileWriter, CommitReplacesAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.File("out.wav");
    // A file already at the destination is replaced; reading back yields only the 10 new frames.
    std::ofstream(path) << "old contents";
    SoundFileWriter w(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100);
    const std::vector<float> data = Ramp(10, 1);
    w.Write(data.data(), 10);
    w.Commit();
    SoundFileReader r(path);
    EXPECT_EQ(ReadAll(r).size(), 10u);
}

TEST(SoundFileWriter, RefusesDestinationsThatCannotBeWritten)
{
    TempDir dir;
    const int f = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // Each lambda builds a temporary writer, so the error must come from the constructor. The
    // cases are a missing directory (system error text), a path that is a directory, and a channel
    // count FLAC cannot hold. None may leave a file.
    EXPECT_EQ(ProcessingMessage([&] { SoundFileWriter(dir.File("missing/out.wav"), f, 2, 44100); }),
              "cannot write output '" + dir.File("missing/out.wav") +
                  "': No such file or directory");
    EXPECT_EQ(ProcessingMessage([&] { SoundFileWriter(dir.Path(), f, 2, 44100); }),
              "cannot write output '" + dir.Path() + "': it is a directory");
    EXPECT_TRUE(Contains(ProcessingMessage([&] {
                             SoundFileWriter(dir.File("x.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                             9, 44100);
                         }),
                         "FLAC 16-bit cannot hold 9 channels at 44100 Hz"));
    EXPECT_TRUE(dir.List().empty());
}

// Reader errors: a missing file, a directory, a text file, and a three-channel file. The last is
// refused even though the writer produced it without complaint.
TEST(SoundFileReader, ReportsWhatIsWrongWithTheInput)
{
    TempDir dir;
    EXPECT_EQ(ProcessingMessage([&] { SoundFileReader r(dir.File("none.wav")); }),
              "cannot read input '" + dir.File("none.wav") + "': No such file or directory");
    EXPECT_EQ(ProcessingMessage([&] { SoundFileReader r(dir.Path()); }),
              "cannot read input '" + dir.Path() + "': it is a directory");

    std::ofstream(dir.File("text.wav"))
        << "this is not a sound file, only text that goes on a while";
    EXPECT_TRUE(
        Contains(ProcessingMessage([&] { SoundFileReader r(dir.File("text.wav")); }),
                 "input '" + dir.File("text.wav") + "' is not in a format libsndfile can read"));

    {
        SoundFileWriter w(dir.File("three.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100);
        const std::vector<float> data = Ramp(10, 3);
        w.Write(data.data(), 10);
        w.Commit();
    }
    EXPECT_EQ(ProcessingMessage([&] { SoundFileReader r(dir.File("three.wav")); }),
              "input '" + dir.File("three.wav") +
                  "' has 3 channels; only mono and stereo files can be processed");
}

} // namespace
