// SPDX-License-Identifier: MIT
#pragma once

#include "FrameSink.h"

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

/// Writes a sound file through libsndfile without ever leaving a partial file at the
/// destination: samples go to a temporary file beside it, which `Commit` renames onto
/// the destination. Destroying an uncommitted writer removes the temporary file.
/// In integer formats, samples beyond full scale are clamped and counted.
class SoundFileWriter : public FrameSink
{
public:
  /// Creates the temporary file; throws a processing `RenderError` when the destination
  /// cannot be written (missing directory, a directory in its place, no permission) or
  /// libsndfile refuses the format for this channel count and rate.
  SoundFileWriter(const std::string& path, int format, int channels, int sampleRate);
  ~SoundFileWriter() override;
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  void Write(const float* interleaved, int frames) override;

  /// Closes the file and moves it onto the destination; throws a processing
  /// `RenderError` on failure (and removes the temporary file).
  void Commit();

  /// Samples clamped so far (integer formats only).
  int64_t GetClippedCount() const { return mClipped; }

private:
  void Discard();

  std::string mPath;
  std::string mTempPath;
  SNDFILE* mFile = nullptr;
  int mChannels = 0;
  bool mClamp = false;
  int64_t mClipped = 0;
  std::vector<float> mScratch;
};
