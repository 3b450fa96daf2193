// SPDX-License-Identifier: MIT
#pragma once

#include "FrameSource.h"

#include <sndfile.h>

#include <string>

/// Reads a mono or stereo sound file through libsndfile, as 32-bit float frames.
class SoundFileReader : public FrameSource
{
public:
  /// Opens `path`; throws a processing `RenderError` when the file is missing,
  /// unreadable, in a format libsndfile does not read, or has more than two channels.
  explicit SoundFileReader(const std::string& path);
  ~SoundFileReader() override;
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  int GetChannels() const override { return mInfo.channels; }
  int GetSampleRate() const override { return mInfo.samplerate; }
  int64_t GetFrameCount() const override { return mInfo.frames; }
  int Read(float* interleaved, int frames) override;

  /// The libsndfile format of the file (container | encoding).
  int GetFormat() const { return mInfo.format; }

private:
  std::string mPath;
  SNDFILE* mFile = nullptr;
  SF_INFO mInfo{};
};
