// SPDX-License-Identifier: MIT
#pragma once

#include "FrameSink.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OutputFile;

/// Writes a sound file through libsndfile without ever leaving a partial file at the
/// destination: samples go to an `OutputFile`'s temporary, which `Commit` puts in place.
/// Destroying an uncommitted writer discards it. In integer formats, samples beyond full
/// scale are clamped and counted. Ogg files get a fixed stream serial number, so that the
/// same samples give the same bytes.
class SoundFileWriter : public FrameSink
{
public:
    /// Writes into `file`, created beforehand (so that an unwritable destination is known
    /// before any work is done). Throws a processing `RenderError` when libsndfile refuses
    /// the format for this channel count and rate.
    SoundFileWriter(std::unique_ptr<OutputFile> file, int format, int channels, int sampleRate);
    /// As above, creating the `OutputFile` for `path` itself.
    SoundFileWriter(const std::string& path, int format, int channels, int sampleRate);
    ~SoundFileWriter() override;
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void Write(const float* interleaved, int frames) override;

    /// Closes the file and puts it in place of the destination; throws a processing
    /// `RenderError` on failure (and discards the file).
    void Commit();

    /// Samples clamped so far (integer formats only).
    int64_t GetClippedCount() const { return mClipped; }

private:
    void Discard();

    std::unique_ptr<OutputFile> mOut;
    SNDFILE* mFile = nullptr;
    int mFormat = 0;
    int mChannels = 0;
    bool mClamp = false;
    int64_t mClipped = 0;
    std::vector<float> mScratch;
};
