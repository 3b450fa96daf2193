// SPDX-License-Identifier: MIT
#include "SubraRenderApp.h"

#include "DemoSignal.h"
#include "OutputFormat.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "RenderLoop.h"
#include "RenderOptions.h"
#include "RenderSummary.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>

namespace
{

volatile std::sig_atomic_t gStopRequested = 0;

std::vector<uint8_t> ReadStateFile(const std::string& path, size_t expectedSize)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw RenderError::Processing("cannot read state file '" + path + "': " +
                                  std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad())
    throw RenderError::Processing("cannot read state file '" + path + "'");
  if (bytes.size() != expectedSize)
    throw RenderError::Processing("state file '" + path + "' has " + std::to_string(bytes.size()) +
                                  " bytes; a saved state has " + std::to_string(expectedSize));
  // The state is a row of little-endian doubles; a value that is not a number would
  // reach the signal path unchecked.
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8)
  {
    uint64_t bits = 0;
    for (int b = 7; b >= 0; --b)
      bits = (bits << 8) | bytes[i + static_cast<size_t>(b)];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v))
      throw RenderError::Processing("state file '" + path + "' holds a value that is not a number");
  }
  return bytes;
}

// Writes beside the destination and renames, like the sound output, so that a failed
// run never leaves half a state behind.
void WriteStateFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  const std::string temp = path + ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
    {
      const std::string why = std::strerror(errno);
      std::remove(temp.c_str());
      throw RenderError::Processing("cannot write state file '" + path + "': " + why);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0)
  {
    const std::string why = std::strerror(errno);
    std::remove(temp.c_str());
    throw RenderError::Processing("cannot write state file '" + path + "': " + why);
  }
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
    ChooseOutputFormat(o.outputPath, o.bits, o.floatOutput, 0);

  const std::unique_ptr<Effect> effect = loadEffect(o.bundlePath);
  const std::vector<ParamSpec> params = effect->GetParams();
  if (o.listParams)
  {
    out << FormatParamTable(params);
    return 0;
  }
  const std::vector<ParamSetting> settings = ResolveAssignments(params, o.assignments);

  std::unique_ptr<FrameSource> source;
  int inputFormat = 0;
  if (o.demo)
    source = std::make_unique<DemoSignal>();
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
    instance->SetState(ReadStateFile(o.stateInPath, instance->GetState().size()));
  for (const ParamSetting& s : settings)
    instance->SetParam(s.id, s.value);
  const std::vector<uint8_t> savedState =
      o.stateOutPath.empty() ? std::vector<uint8_t>() : instance->GetState();

  SoundFileWriter writer(o.outputPath, format, channels, rate);
  ProgressBar bar(ProgressBar::ShouldShow(o.quiet, source->GetFrameCount(), rate),
                  source->GetFrameCount(), rate);
  const auto start = std::chrono::steady_clock::now();
  const RenderResult result =
      RunRender(*source, *instance, writer, {o.blockSize, o.compensate}, [&](int64_t done) {
        if (gStopRequested)
          throw RenderError::Processing("interrupted; no output written");
        bar.Update(done);
      });
  bar.Finish();
  // The state goes first: if it cannot be written, the uncommitted sound output is
  // discarded with it and the run leaves nothing behind.
  if (!o.stateOutPath.empty())
    WriteStateFile(o.stateOutPath, savedState);
  writer.Commit();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (writer.GetClippedCount() > 0)
    err << "subra-render: warning: " << writer.GetClippedCount()
        << " samples clipped at full scale in the " << DescribeFormat(format)
        << " output (lower OutGain or use --float)\n";
  if (!o.quiet)
    out << FormatRenderSummary(result, rate, channels, seconds) << "\n";
  return 0;
}

} // namespace

void RequestRenderStop() { gStopRequested = 1; }

int RunSubraRender(const std::vector<std::string>& args, const EffectLoader& loadEffect,
                   std::ostream& out, std::ostream& err)
{
  gStopRequested = 0;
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
