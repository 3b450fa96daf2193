// SPDX-License-Identifier: MIT
#include "RenderOptions.h"
#include "RenderError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Args = std::vector<std::string>;

TEST(RenderOptions, ReadsEveryOption)
{
    // Mixes the separate-value and `=` forms. A bundle path containing a space stays one argument,
    // and the two remaining plain arguments become input and output in that order.
    const RenderOptions o =
        ParseRenderOptions({"--set", "PhantomMix=75", "--set=subMix=12.5", "--state", "in.state",
                            "--save-state=out.state", "--block", "64", "--compensate", "--bits",
                            "24", "-q", "--bundle", "/b/ZT Subra.component", "in.wav", "out.flac"});
    EXPECT_EQ(o.inputPath, "in.wav");
    EXPECT_EQ(o.outputPath, "out.flac");
    // Assignments keep command-line order and the names' case exactly as typed.
    ASSERT_EQ(o.assignments.size(), 2u);
    EXPECT_EQ(o.assignments[0].name, "PhantomMix");
    EXPECT_DOUBLE_EQ(o.assignments[0].value, 75.0);
    EXPECT_EQ(o.assignments[1].name, "subMix");
    EXPECT_DOUBLE_EQ(o.assignments[1].value, 12.5);
    EXPECT_EQ(o.stateInPath, "in.state");
    EXPECT_EQ(o.stateOutPath, "out.state");
    EXPECT_EQ(o.bundlePath, "/b/ZT Subra.component");
    EXPECT_EQ(o.blockSize, 64);
    EXPECT_TRUE(o.compensate);
    EXPECT_EQ(o.bits, 24);
    // Giving --bits leaves floatOutput off.
    EXPECT_FALSE(o.floatOutput);
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.demo);
}

TEST(RenderOptions, DefaultsAndDemo)
{
    // In demo mode the single file argument is the output, and the input path stays empty.
    const RenderOptions o = ParseRenderOptions({"--demo", "demo.wav"});
    EXPECT_TRUE(o.demo);
    EXPECT_TRUE(o.inputPath.empty());
    EXPECT_EQ(o.outputPath, "demo.wav");
    // Defaults when nothing is given: block size 512, no compensation, bits 0, not quiet.
    EXPECT_EQ(o.blockSize, 512);
    EXPECT_FALSE(o.compensate);
    EXPECT_EQ(o.bits, 0);
    EXPECT_FALSE(o.quiet);
}

TEST(RenderOptions, DoubleDashEndsOptions)
{
    // After `--`, arguments that start with dashes are taken as file names.
    const RenderOptions o = ParseRenderOptions({"--", "-in.wav", "--out.wav"});
    EXPECT_EQ(o.inputPath, "-in.wav");
    EXPECT_EQ(o.outputPath, "--out.wav");
}

TEST(RenderOptions, BlockSizeLimitsAreInclusive)
{
    // Both ends of the range are accepted; the error cases show 0 and 4097 are refused.
    EXPECT_EQ(ParseRenderOptions({"--block", "1", "a.wav", "b.wav"}).blockSize, 1);
    EXPECT_EQ(ParseRenderOptions({"--block", "4096", "a.wav", "b.wav"}).blockSize, 4096);
}

TEST(RenderOptions, HelpAndListParamsNeedNoFiles)
{
    // These three modes need no file arguments. --version even ignores a stray one, while
    // --list-params followed by a file is an error.
    EXPECT_TRUE(ParseRenderOptions({"--help"}).help);
    EXPECT_TRUE(ParseRenderOptions({"--version", "stray"}).version);
    EXPECT_TRUE(ParseRenderOptions({"--list-params"}).listParams);
}

struct BadCommandLine
{
    Args args;
    const char* message; // a part of the error text that names the problem
};

class RenderOptionsErrors : public testing::TestWithParam<BadCommandLine>
{
};

TEST_P(RenderOptionsErrors, AreUsageErrorsNamingTheProblem)
{
    const BadCommandLine& c = GetParam();
    // FAIL is reached only if parsing returned normally; FAIL does not throw a RenderError, so the
    // catch below cannot absorb it.
    try
    {
        ParseRenderOptions(c.args);
        FAIL() << "accepted a bad command line";
    }
    catch (const RenderError& e)
    {
        // Every bad command line must be a Usage error with exit status 2. The message is checked
        // as a substring, so surrounding wording can change.
        EXPECT_EQ(e.GetKind(), RenderError::Kind::Usage);
        EXPECT_EQ(e.ExitStatus(), 2);
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

// Covers block-size bounds, a non-digit and a negative value, an option missing its value, an
// unsupported bit depth, --bits with --float, malformed and non-numeric --set values (nan
// included, even though it parses as a double), an empty value, an unknown option, a value given
// to a flag, wrong file counts, demo and list-params misuse, and an empty output name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderOptionsErrors,
    testing::Values(
        BadCommandLine{{"--block", "0", "a.wav", "b.wav"},
                       "--block must be a whole number from 1 to 4096, got '0'"},
        BadCommandLine{{"--block", "4097", "a.wav", "b.wav"}, "got '4097'"},
        BadCommandLine{{"--block", "12x", "a.wav", "b.wav"}, "got '12x'"},
        BadCommandLine{{"--block", "-5", "a.wav", "b.wav"}, "got '-5'"},
        BadCommandLine{{"a.wav", "b.wav", "--block"}, "--block needs a value"},
        BadCommandLine{{"--bits", "20", "a.wav", "b.wav"}, "--bits must be 16, 24 or 32"},
        BadCommandLine{{"--bits", "16", "--float", "a.wav", "b.wav"}, "exclude each other"},
        BadCommandLine{{"--set", "Threshold", "a.wav", "b.wav"}, "--set expects NAME=VALUE"},
        BadCommandLine{{"--set", "=3", "a.wav", "b.wav"}, "--set expects NAME=VALUE"},
        BadCommandLine{{"--set", "Threshold=loud", "a.wav", "b.wav"}, "'loud' is not a number"},
        BadCommandLine{{"--set", "Threshold=nan", "a.wav", "b.wav"}, "'nan' is not a number"},
        BadCommandLine{{"--set", "Threshold=", "a.wav", "b.wav"}, "'' is not a number"},
        BadCommandLine{{"--frobnicate", "a.wav", "b.wav"}, "unknown option '--frobnicate'"},
        BadCommandLine{{"--quiet=yes", "a.wav", "b.wav"}, "--quiet takes no value"},
        BadCommandLine{{"a.wav"}, "expected INPUT and OUTPUT"},
        BadCommandLine{{"a.wav", "b.wav", "c.wav"}, "got 3 file arguments"},
        BadCommandLine{{}, "got 0 file arguments"},
        BadCommandLine{{"--demo"}, "--demo expects exactly one argument"},
        BadCommandLine{{"--demo", "a.wav", "b.wav"}, "--demo expects exactly one argument"},
        BadCommandLine{{"--list-params", "a.wav"}, "--list-params takes no file arguments"},
        BadCommandLine{{"a.wav", ""}, "OUTPUT file name is empty"}));

} // namespace
