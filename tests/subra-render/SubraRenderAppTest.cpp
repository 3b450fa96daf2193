// SPDX-License-Identifier: MIT
// The tool's flow around the effect, with a small effect of known behaviour standing
// in for the plugin: which instance is opened how, in which order state and settings
// arrive, and what is left on disk when something fails.
#include "SubraRenderApp.h"
#include "RenderError.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

// Fixed delay of the fake effect, in frames.
constexpr int kLatency = 32;

// Gain in dB and a polarity switch, behind a fixed delay; the state is the two values
// as doubles.
struct FakeLog
{
    // calls logs open, state and set in the order they happen; opens counts only successful Open
    // calls.
    std::vector<std::string> calls;
    int opens = 0;
};

class FakeInstance : public EffectInstance
{
public:
    FakeInstance(FakeLog& log, int maxBlock) : mLog(log), mMaxBlock(maxBlock) {}
    int GetLatency() const override { return kLatency; }
    // Throws when handed more frames than the maxBlock it was opened with.
    void Process(const float* const* in, float* const* out, int frames) override
    {
        if (frames > mMaxBlock)
            throw RenderError::Processing("block too large");
        // dB converts to linear gain as 10^(dB/20), e.g. -6 gives about 0.501 and 12 about 3.98.
        // The sign flips when Invert is 1 or more.
        const float g = static_cast<float>(std::pow(10.0, mValues[0] / 20.0)) *
                        (mValues[1] >= 1.0 ? -1.0f : 1.0f);
        for (size_t ch = 0; ch < mDelay.size(); ++ch)
            for (int i = 0; i < frames; ++i)
            {
                // Push, read the front, erase: each line holds kLatency samples, so the output
                // lags the input by 32 frames.
                mDelay[ch].push_back(in[ch][i]);
                out[ch][i] = g * mDelay[ch].front();
                mDelay[ch].erase(mDelay[ch].begin());
            }
    }
    void SetState(const std::vector<uint8_t>& s) override
    {
        mLog.calls.push_back("state");
        // Copies exactly sizeof mValues (16) bytes from s. The 3-byte state case expects the app
        // to refuse a short state with "a saved state has 16".
        std::memcpy(mValues, s.data(), sizeof mValues);
    }
    std::vector<uint8_t> GetState() override
    {
        std::vector<uint8_t> s(sizeof mValues);
        std::memcpy(s.data(), mValues, sizeof mValues);
        return s;
    }
    void SetParam(int id, double v) override
    {
        mLog.calls.push_back("set " + std::to_string(id));
        // id indexes mValues directly, so only the ids 0 and 1 listed by GetParams are used.
        mValues[id] = v;
    }
    void SetChannels(int channels)
    {
        // Resets every line to kLatency zeros; Open calls this right after creating the instance.
        mDelay.assign(static_cast<size_t>(channels), std::vector<float>(kLatency, 0.0f));
    }

private:
    FakeLog& mLog;
    int mMaxBlock;
    double mValues[2] = {0.0, 0.0};
    std::vector<std::vector<float>> mDelay;
};

class FakeEffect : public Effect
{
public:
    explicit FakeEffect(FakeLog& log) : mLog(log) {}
    std::vector<ParamInfo> GetParams() override
    {
        // Fields in the order id, name, min, max, default, unit, as the --list-params output below
        // prints them.
        return {{0, "OutGain", -12, 12, 0, "dB"}, {1, "Invert", 0, 1, 0, ""}};
    }
    std::unique_ptr<EffectInstance> Open(int rate, int channels, int maxBlock) override
    {
        // 11025 Hz is refused before the open is counted or logged.
        if (rate == 11025)
            throw RenderError::Processing("the effect refuses 11025 Hz");
        ++mLog.opens;
        mLog.calls.push_back("open " + std::to_string(rate) + " " + std::to_string(channels) + " " +
                             std::to_string(maxBlock));
        auto inst = std::make_unique<FakeInstance>(mLog, maxBlock);
        inst->SetChannels(channels);
        return inst;
    }

private:
    FakeLog& mLog;
};

class SubraRenderApp : public testing::Test
{
protected:
    void WriteInput(const std::string& name, int channels, int rate, int frames, float level = 0.5f)
    {
        SoundFileWriter w(dir.File(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate);
        std::vector<float> x(static_cast<size_t>(frames) * channels);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = level * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
        w.Write(x.data(), frames);
        w.Commit();
    }

    // Clears both streams, then runs the tool with a loader that fails for "missing.component" and
    // otherwise returns a FakeEffect sharing this test's log.
    int Run(std::vector<std::string> args)
    {
        out.str("");
        err.str("");
        return RunSubraRender(
            args,
            [this](const std::string& bundle) -> std::unique_ptr<Effect> {
                if (bundle == "missing.component")
                    throw RenderError::Processing("cannot load bundle 'missing.component'");
                return std::make_unique<FakeEffect>(log);
            },
            out, err);
    }

    std::vector<float> ReadFile(const std::string& name)
    {
        SoundFileReader r(dir.File(name));
        // The whole file is read with a single Read call, which must return every frame.
        std::vector<float> all(static_cast<size_t>(r.GetFrameCount()) * r.GetChannels());
        EXPECT_EQ(r.Read(all.data(), static_cast<int>(r.GetFrameCount())), r.GetFrameCount());
        return all;
    }

    TempDir dir;
    FakeLog log;
    std::ostringstream out, err;
};

// The first run sets Invert (id 1) with a lowercase name and saves the state. The second loads
// that state and then sets OutGain. Each run opens one instance at the file's 22050 Hz, one
// channel and block 100, and the state arrives before the setting.
TEST_F(SubraRenderApp, OpensOneInstanceAtTheFilesFormatAndAppliesStateBeforeSettings)
{
    WriteInput("in.wav", 1, 22050, 1000);
    ASSERT_EQ(Run({"--set", "invert=1", "--save-state", dir.File("s.state"), "--block", "100",
                   dir.File("in.wav"), dir.File("a.wav")}),
              0)
        << err.str();
    ASSERT_EQ(Run({"--state", dir.File("s.state"), "--set", "OUTGAIN=-6", "--block", "100",
                   dir.File("in.wav"), dir.File("b.wav")}),
              0)
        << err.str();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"open 22050 1 100", "set 1", "open 22050 1 100",
                                                   "state", "set 0"}));
}

// The render from the saved state must equal the one made with explicit settings, and both must
// differ from a render with defaults.
TEST_F(SubraRenderApp, SavedStateReproducesTheRender)
{
    WriteInput("in.wav", 2, 44100, 5000);
    ASSERT_EQ(Run({"--set", "OutGain=-3.5", "--set", "Invert=1", "--save-state",
                   dir.File("s.state"), dir.File("in.wav"), dir.File("a.wav")}),
              0)
        << err.str();
    ASSERT_EQ(Run({"--state", dir.File("s.state"), dir.File("in.wav"), dir.File("b.wav")}), 0)
        << err.str();
    ASSERT_EQ(Run({dir.File("in.wav"), dir.File("plain.wav")}), 0) << err.str();
    EXPECT_EQ(ReadFile("a.wav"), ReadFile("b.wav"));
    EXPECT_NE(ReadFile("a.wav"), ReadFile("plain.wav"));
}

// At 0 dB with Invert the factor is exactly -1. With compensation removing the 32-frame delay,
// every output sample must equal the negated input sample.
TEST_F(SubraRenderApp, CompensatedOutputIsAlignedWithTheInput)
{
    WriteInput("in.wav", 2, 48000, 3001);
    ASSERT_EQ(Run({"--compensate", "--block", "64", "--set", "Invert=1", dir.File("in.wav"),
                   dir.File("out.wav")}),
              0);
    const std::vector<float> in = ReadFile("in.wav"), outSamples = ReadFile("out.wav");
    ASSERT_EQ(outSamples.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(outSamples[i], -in[i]) << i;
}

TEST_F(SubraRenderApp, SummaryOnOutAndQuietSilencesIt)
{
    WriteInput("in.wav", 1, 8000, 8000);
    ASSERT_EQ(Run({dir.File("in.wav"), dir.File("out.wav")}), 0);
    // 8000 frames at 8000 Hz is 1.00 s, and a 0.5 peak is 20·log10(0.5) ≈ -6.0 dBFS. Unity gain
    // leaves the output peak the same.
    EXPECT_EQ(out.str().rfind("1.00 s, 8000 Hz, mono, peak in -6.0 dBFS, out -6.0 dBFS, ", 0), 0u)
        << out.str();
    EXPECT_EQ(err.str(), "");
    ASSERT_EQ(Run({"-q", dir.File("in.wav"), dir.File("out.wav")}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(SubraRenderApp, ClippingIsAWarningWithTheCount)
{
    WriteInput("in.wav", 1, 8000, 800, 0.9f);
    // Compensation puts every one of the 800 input samples in the output, so the expected count
    // can be taken straight from the input: each sample whose value times about 3.98 exceeds 1.
    ASSERT_EQ(Run({"--compensate", "--set", "OutGain=12", "--bits", "16", dir.File("in.wav"),
                   dir.File("out.wav")}),
              0);
    const std::vector<float> in = ReadFile("in.wav");
    const float g = static_cast<float>(std::pow(10.0, 12.0 / 20.0));
    int expected = 0;
    for (float x : in)
        expected += std::fabs(g * x) > 1.0f;
    ASSERT_GT(expected, 0);
    EXPECT_EQ(err.str(), "subra-render: warning: " + std::to_string(expected) +
                             " samples clipped at full scale in the WAV 16-bit output (lower "
                             "OutGain or use --float)\n");
    // Float output keeps the peaks and warns about nothing.
    ASSERT_EQ(Run({"--set", "OutGain=12", dir.File("in.wav"), dir.File("f.wav")}), 0);
    EXPECT_EQ(err.str(), "");
}

struct FailureCase
{
    std::vector<std::string> args; // "@" stands for the test's directory
    int status;
    const char* message;
};

class SubraRenderAppFailures : public SubraRenderApp,
                               public testing::WithParamInterface<FailureCase>
{
};

TEST_P(SubraRenderAppFailures, OneLineNoOutputAndTheRightStatus)
{
    WriteInput("in.wav", 1, 44100, 2000);
    WriteInput("rate.wav", 1, 11025, 2000);
    std::ofstream(dir.File("short.state")) << "123";
    const std::vector<std::string> before = dir.List();

    std::vector<std::string> args;
    // A leading '@' becomes the test directory, so paths can be written before the directory
    // exists.
    for (std::string a : GetParam().args)
    {
        if (!a.empty() && a[0] == '@')
            a = dir.Path() + a.substr(1);
        args.push_back(a);
    }
    EXPECT_EQ(Run(args), GetParam().status);
    const std::string e = err.str();
    // Every failure must be a single line starting with the tool's prefix, print nothing on
    // standard output, and add no file.
    EXPECT_EQ(e.rfind("subra-render: ", 0), 0u) << e;
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_NE(e.find(GetParam().message), std::string::npos) << e;
    EXPECT_EQ(out.str(), "");
    std::vector<std::string> after = dir.List();
    EXPECT_EQ(after.size(), before.size()) << "a file was left behind";
}

// Status 2 covers unknown names, out-of-range values and an unrecognised output extension. Status
// 1 covers a bundle that will not load, a missing input, an effect refusing the rate, a short
// state, a missing state, and state or output paths in a nonexistent directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubraRenderAppFailures,
    testing::Values(FailureCase{{"--set", "Gain=1", "@/in.wav", "@/out.wav"},
                                2,
                                "unknown parameter 'Gain' (known: OutGain, Invert)"},
                    FailureCase{{"--set", "outgain=13", "@/in.wav", "@/out.wav"},
                                2,
                                "OutGain = 13 is out of range: OutGain takes -12 to 12 dB"},
                    FailureCase{{"@/in.wav", "@/out.mp3"}, 2, "cannot tell the output format"},
                    FailureCase{{"--bundle", "missing.component", "@/in.wav", "@/out.wav"},
                                1,
                                "cannot load bundle 'missing.component'"},
                    FailureCase{{"@/none.wav", "@/out.wav"}, 1, "No such file or directory"},
                    FailureCase{{"@/rate.wav", "@/out.wav"}, 1, "the effect refuses 11025 Hz"},
                    FailureCase{{"--state", "@/short.state", "@/in.wav", "@/out.wav"},
                                1,
                                "has 3 bytes; a saved state has 16"},
                    FailureCase{{"--state", "@/none.state", "@/in.wav", "@/out.wav"},
                                1,
                                "cannot read state file"},
                    FailureCase{{"--save-state", "@/no/s.state", "@/in.wav", "@/out.wav"},
                                1,
                                "cannot write state file"},
                    FailureCase{{"@/in.wav", "@/no/out.wav"}, 1, "cannot write output"}));

TEST_F(SubraRenderApp, StateWithANonNumberIsRefused)
{
    WriteInput("in.wav", 1, 44100, 100);
    // A state whose OutGain value is NaN; the app must refuse it with status 1 and create no
    // output.
    const double bad[2] = {NAN, 0.0};
    std::ofstream(dir.File("nan.state"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bad), sizeof bad);
    EXPECT_EQ(Run({"--state", dir.File("nan.state"), dir.File("in.wav"), dir.File("out.wav")}), 1);
    EXPECT_EQ(err.str(), "subra-render: state file '" + dir.File("nan.state") +
                             "' is refused: OutGain = nan is not a finite number\n");
    EXPECT_FALSE(FileExists(dir.File("out.wav")));
}

TEST_F(SubraRenderApp, HelpVersionAndParameterList)
{
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(out.str().rfind("Usage: subra-render [OPTIONS] INPUT OUTPUT\n", 0), 0u);
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out.str(), "subra-render " SUBRA_RENDER_TEST_VERSION "\n");
    EXPECT_EQ(Run({"--list-params"}), 0);
    EXPECT_EQ(out.str(), "name            min         max     default  unit\n"
                         "OutGain         -12          12           0  dB\n"
                         "Invert            0           1           0\n");
    // None of the three informational modes opens the effect.
    EXPECT_EQ(log.opens, 0);
}

} // namespace
