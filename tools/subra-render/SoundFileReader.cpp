// SPDX-License-Identifier: MIT
#include "SoundFileReader.h"

#include "RenderError.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

/// Whether the length libsndfile reports is one the file declared. Streams written before
/// their length was known carry the largest size their header can hold; libsndfile reports
/// SF_COUNT_MAX for an Ogg stream without an end.
bool DeclaredLength(const SF_INFO& info)
{
    // A negative count or SF_COUNT_MAX is not a length. For a stream that cannot seek, a count at
    // or above 2^31 / (8 * channels) is taken as a header placeholder. That limit is 134217728
    // frames for stereo and 268435456 for mono.
    if (info.frames < 0 || info.frames == SF_COUNT_MAX)
        return false;
    return info.seekable || info.frames < (int64_t{1} << 31) / (8 * int64_t{info.channels});
}

} // namespace

SoundFileReader::SoundFileReader(const std::string& path) : mPath(path)
{
    struct stat st
    {
    };
    // stat runs first so that a missing file or a directory gets the system's message rather than
    // libsndfile's.
    if (::stat(path.c_str(), &st) != 0)
        throw RenderError::Processing("cannot read input '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw RenderError::Processing("cannot read input '" + path + "': it is a directory");

    mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
    if (!mFile)
    {
        // A system error means the file could not be opened. Any other error means libsndfile did
        // not understand its content.
        const int err = sf_error(nullptr);
        if (err == SF_ERR_SYSTEM)
            throw RenderError::Processing("cannot read input '" + path +
                                          "': " + sf_strerror(nullptr));
        throw RenderError::Processing("input '" + path +
                                      "' is not in a format libsndfile can read (" +
                                      sf_strerror(nullptr) + ")");
    }
    // Throwing from the constructor skips the destructor, so the file is closed by hand before
    // each throw.
    if (mInfo.channels < 1 || mInfo.channels > 2)
    {
        const int channels = mInfo.channels;
        sf_close(mFile);
        mFile = nullptr;
        throw RenderError::Processing("input '" + path + "' has " + std::to_string(channels) +
                                      " channels; only mono and stereo files can be processed");
    }
    if (mInfo.samplerate <= 0)
    {
        sf_close(mFile);
        mFile = nullptr;
        throw RenderError::Processing("input '" + path + "' has no valid sample rate");
    }
    // Otherwise mFrames stays -1, meaning the length is unknown.
    if (DeclaredLength(mInfo))
        mFrames = mInfo.frames;

    // The whole stream is decoded through Read, which throws on a failed read or an early end. It
    // then seeks back, and mRead is reset so the render's reads count from zero.
    if ((mInfo.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && mInfo.seekable)
    {
        // The destructor does not run for a constructor that throws: close the file here.
        try
        {
            std::vector<float> block(4096 * static_cast<size_t>(mInfo.channels));
            while (Read(block.data(), 4096) > 0)
            {}
            mFrames = mRead;
            if (sf_seek(mFile, 0, SEEK_SET) != 0)
                throw RenderError::Processing("cannot read input '" + path +
                                              "' again from its start");
            mRead = 0;
        }
        catch (...)
        {
            sf_close(mFile);
            mFile = nullptr;
            throw;
        }
    }
}

SoundFileReader::~SoundFileReader()
{
    if (mFile)
        sf_close(mFile);
}

std::string SoundFileReader::Where(int64_t frames) const
{
    char text[64];
    // Example: 24000 frames at 48000 Hz gives "0.50 s (24000 frames)".
    std::snprintf(text, sizeof text, "%.2f s (%lld frames)",
                  static_cast<double>(frames) / mInfo.samplerate, static_cast<long long>(frames));
    return text;
}

void SoundFileReader::ThrowReadError(int64_t done) const
{
    throw RenderError::Processing("error reading input '" + mPath + "' after " + Where(done) +
                                  ": " + sf_strerror(mFile));
}

void SoundFileReader::CheckComplete(int64_t done) const
{
    if (DeclaredLength(mInfo) && done < mInfo.frames)
        throw RenderError::Processing("input '" + mPath + "' ends after " + Where(done) +
                                      " of its declared " + Where(mInfo.frames) +
                                      ": the file is damaged or incomplete");
}

int SoundFileReader::Read(float* interleaved, int frames)
{
    const sf_count_t n = sf_readf_float(mFile, interleaved, frames);
    // A negative count, or a short read with an error pending, is a failure. A short read without
    // an error is the end of the file.
    if (n < 0 || (n < frames && sf_error(mFile) != SF_ERR_NO_ERROR))
        ThrowReadError(mRead);
    mRead += n;
    // At the end, a declared length that was not reached is damage. A header declaring 48000
    // frames that ends after 30000 throws, naming both places.
    if (n < frames)
        CheckComplete(mRead);
    return static_cast<int>(n);
}
