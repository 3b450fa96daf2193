// SPDX-License-Identifier: MIT
#pragma once

#include "FrameSource.h"

#include <sndfile.h>

#include <string>

/// Reads a mono or stereo sound file through libsndfile, as 32-bit float frames. Damage is
/// an error, never a shorter sound: a read that fails, or a file that ends before the length
/// its header declares, throws with the place where the input ended.
class SoundFileReader : public FrameSource
{
public:
    /// Opens `path`; throws a processing `RenderError` when the file is missing,
    /// unreadable, in a format libsndfile does not read, or has more than two channels.
    /// An Ogg file that can be read twice is decoded once here to learn its real length
    /// (its header only estimates it), and refused when it ends early.
    explicit SoundFileReader(const std::string& path);
    ~SoundFileReader() override;
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    int GetChannels() const override { return mInfo.channels; }
    int GetSampleRate() const override { return mInfo.samplerate; }
    /// The length in frames, -1 when not known (a stream without a usable header).
    int64_t GetFrameCount() const override { return mFrames; }
    int Read(float* interleaved, int frames) override;

    /// The libsndfile format of the file (container | encoding).
    int GetFormat() const { return mInfo.format; }

private:
    /// Throws unless `done` frames are all the file declares.
    void CheckComplete(int64_t done) const;
    [[noreturn]] void ThrowReadError(int64_t done) const;
    std::string Where(int64_t frames) const;

    std::string mPath;
    SNDFILE* mFile = nullptr;
    SF_INFO mInfo{};
    int64_t mFrames = -1;
    int64_t mRead = 0;
};
