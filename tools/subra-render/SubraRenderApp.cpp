// SPDX-License-Identifier: MIT
#include "SubraRenderApp.h"

#include "DemoSignal.h"
#include "DistinctFiles.h"
#include "OutputFile.h"
#include "OutputFormat.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "RenderLoop.h"
#include "RenderOptions.h"
#include "RenderSummary.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"
#include "StateFile.h"
#include "StopSignals.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <ostream>

namespace
{

/// What to do about clipping that works for the format chosen.
std::string ClipAdvice(int format)
{
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
        return "lower OutGain, or write WAV or AIFF with --float";
    return "lower OutGain or use --float";
}

int Run(const std::vector<std::string>& args, const EffectLoader& loadEffect, std::ostream& out,
        std::ostream& err)
{
    const RenderOptions o = ParseRenderOptions(args);
    if (o.help)
    {
        out << RenderUsageText();
        return 0;
    }
    if (o.version)
    {
        out << "subra-render " << SUBRA_RENDER_VERSION << "\n";
        return 0;
    }
    // Everything the command line alone decides is checked before any file is touched.
    if (!o.listParams)
    {
        ChooseOutputFormat(o.outputPath, o.bits, o.floatOutput, 0);
        CheckDistinctFiles(o);
    }

    // The demo is worked out on threads of its own from here on, while the plugin loads and
    // while the render reads its first beats.
    std::unique_ptr<DemoSignal> demo;
    if (o.demo && !o.listParams)
        demo = std::make_unique<DemoSignal>();

    const std::unique_ptr<Effect> effect = loadEffect(o.bundlePath);
    const std::vector<ParamInfo> params = effect->GetParams();
    if (o.listParams)
    {
        out << FormatParamTable(params);
        return 0;
    }
    const std::vector<ParamSetting> settings = ResolveAssignments(params, o.assignments);

    // Both destinations are made ready before the input is even opened: one that cannot be
    // written is known before any work is done.
    auto soundFile = std::make_unique<OutputFile>(o.outputPath, "output");
    std::unique_ptr<OutputFile> stateFile;
    if (!o.stateOutPath.empty())
        stateFile = std::make_unique<OutputFile>(o.stateOutPath, "state file");

    std::unique_ptr<FrameSource> source;
    int inputFormat = 0;
    if (o.demo)
        source = std::move(demo);
    else
    {
        auto reader = std::make_unique<SoundFileReader>(o.inputPath);
        inputFormat = reader->GetFormat();
        source = std::move(reader);
    }
    const int rate = source->GetSampleRate();
    const int channels = source->GetChannels();
    const int format = ChooseOutputFormat(o.outputPath, o.bits, o.floatOutput, inputFormat);

    // Every render starts from a freshly opened instance: two runs with the same
    // options give the same file.
    const std::unique_ptr<EffectInstance> instance = effect->Open(rate, channels, o.blockSize);
    if (!o.stateInPath.empty())
        instance->SetState(ReadStateFile(o.stateInPath, params, instance->GetState()));
    for (const ParamSetting& s : settings)
        instance->SetParam(s.id, s.value);
    if (stateFile)
        stateFile->WriteAll(instance->GetState());

    SoundFileWriter writer(std::move(soundFile), format, channels, rate);
    ProgressBar bar(ProgressBar::ShouldShow(o.quiet, source->GetFrameCount(), rate),
                    source->GetFrameCount(), rate);
    const auto start = std::chrono::steady_clock::now();
    const RenderResult result = RunRender(*source, *instance, writer, {o.blockSize, o.compensate},
                                          [&](int64_t done) { bar.Update(done); });
    bar.Finish();
    {
        // Both files go in place, or (on failure) neither is left half done; a stop signal
        // waits until they are.
        StopSignalsHeld held;
        if (stateFile)
            stateFile->Commit();
        writer.Commit();
        MarkOutputsWritten();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (result.nonFiniteInput > 0)
        err << "subra-render: warning: " << result.nonFiniteInput
            << " input samples were infinite or not a number; they were rendered as silence\n";
    if (writer.GetClippedCount() > 0)
        err << "subra-render: warning: " << writer.GetClippedCount()
            << " samples clipped at full scale in the " << DescribeFormat(format) << " output ("
            << ClipAdvice(format) << ")\n";
    if (!o.quiet)
        out << FormatRenderSummary(result, rate, channels, seconds) << "\n";
    return 0;
}

} // namespace

int RunSubraRender(const std::vector<std::string>& args, const EffectLoader& loadEffect,
                   std::ostream& out, std::ostream& err)
{
    MarkRunStarted();
    try
    {
        return Run(args, loadEffect, out, err);
    }
    catch (const RenderError& e)
    {
        err << "subra-render: " << e.what() << "\n";
        return e.ExitStatus();
    }
    catch (const std::bad_alloc&)
    {
        err << "subra-render: out of memory\n";
        return 1;
    }
    catch (const std::exception& e)
    {
        err << "subra-render: " << e.what() << "\n";
        return 1;
    }
}
