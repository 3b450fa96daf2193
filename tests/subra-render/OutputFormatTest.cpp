// SPDX-License-Identifier: MIT
#include "OutputFormat.h"
#include "RenderError.h"

#include <gtest/gtest.h>
#include <sndfile.h>

namespace
{

// One choice to check: the output path, the requested bit depth (0 for none), the float flag, the
// input file's libsndfile format (0 for none), and the format expected.
struct FormatCase
{
    const char* path;
    int bits;
    bool floatOutput;
    int inputFormat;
    int expected;
};

class OutputFormatChoice : public testing::TestWithParam<FormatCase>
{
};

// Beyond matching the expected value, libsndfile itself must accept the chosen format for 2
// channels at 48 kHz, so a table entry that could never be written still fails.
TEST_P(OutputFormatChoice, FollowsExtensionAndDepth)
{
    const FormatCase& c = GetParam();
    const int f = ChooseOutputFormat(c.path, c.bits, c.floatOutput, c.inputFormat);
    EXPECT_EQ(f, c.expected) << DescribeFormat(f);
    SF_INFO info{};
    info.format = f;
    info.channels = 2;
    info.samplerate = 48000;
    EXPECT_TRUE(sf_format_check(&info)) << "libsndfile refuses " << DescribeFormat(f);
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFormatChoice,
    testing::Values(FormatCase{"out.wav", 0, false, kWav16, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                    FormatCase{"dir.x/OUT.WAV", 16, false, kWavFloat,
                               SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                    FormatCase{"out.wav", 24, false, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                    FormatCase{"out.wav", 32, false, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_32},
                    FormatCase{"out.wav", 0, true, kWav16, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                    FormatCase{"out.aiff", 0, false, kWav16, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
                    FormatCase{"out.aif", 24, false, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
                    FormatCase{"out.flac", 0, false, kWav16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                    FormatCase{"out.flac", 0, false, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                               SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                    FormatCase{"out.flac", 0, false, kWavFloat, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                    FormatCase{"out.flac", 0, false, SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                               SF_FORMAT_FLAC | SF_FORMAT_PCM_S8},
                    FormatCase{"out.flac", 0, false, 0, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                    FormatCase{"out.flac", 16, false, kWavFloat, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                    FormatCase{"out.ogg", 0, false, kWav16, SF_FORMAT_OGG | SF_FORMAT_VORBIS}));

// A path and options that must be refused, with a part of the message that must appear.
struct RefusedCase
{
    const char* path;
    int bits;
    bool floatOutput;
    const char* message;
};

class OutputFormatRefusal : public testing::TestWithParam<RefusedCase>
{
};

// The refusal must be a RenderError with exit status 2; any other exception escapes the catch and
// fails the test.
TEST_P(OutputFormatRefusal, IsAUsageError)
{
    const RefusedCase& c = GetParam();
    try
    {
        ChooseOutputFormat(c.path, c.bits, c.floatOutput, 0);
        FAIL() << "accepted " << c.path;
    }
    catch (const RenderError& e)
    {
        EXPECT_EQ(e.ExitStatus(), 2);
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFormatRefusal,
    testing::Values(RefusedCase{"out.mp3", 0, false,
                                "cannot tell the output format from 'out.mp3'"},
                    RefusedCase{"out", 0, false, "must end in .wav, .aiff, .aif, .flac or .ogg"},
                    RefusedCase{"a.wav/out", 0, false, "cannot tell the output format"},
                    RefusedCase{"out.flac", 0, true, "FLAC cannot hold floating-point"},
                    RefusedCase{"out.flac", 32, false, "FLAC holds at most 24 bits"},
                    RefusedCase{"out.ogg", 16, false, "Ogg Vorbis output has no bit depth"},
                    RefusedCase{"out.ogg", 0, true, "Ogg Vorbis output has no bit depth"}));

// PCM subtypes of every container count as integer; float and Vorbis do not.
TEST(OutputFormat, IntegerFormatsAreTheOnesThatClip)
{
    EXPECT_TRUE(IsIntegerFormat(SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    EXPECT_TRUE(IsIntegerFormat(SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
    EXPECT_TRUE(IsIntegerFormat(SF_FORMAT_AIFF | SF_FORMAT_PCM_32));
    EXPECT_FALSE(IsIntegerFormat(SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    EXPECT_FALSE(IsIntegerFormat(SF_FORMAT_OGG | SF_FORMAT_VORBIS));
}

} // namespace
