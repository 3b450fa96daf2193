// SPDX-License-Identifier: MIT
#include "SoundFileWriter.h"

#include "OggPages.h"
#include "OutputFile.h"
#include "OutputFormat.h"
#include "RenderError.h"

namespace
{

/// The stream serial number of every Ogg file written ("Subr").
constexpr uint32_t kOggSerial = 0x53756272;

} // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, int format, int channels, int sampleRate)
    : SoundFileWriter(std::make_unique<OutputFile>(path, "output"), format, channels, sampleRate)
{}

SoundFileWriter::SoundFileWriter(std::unique_ptr<OutputFile> file, int format, int channels,
                                 int sampleRate)
    : mOut(std::move(file)), mFormat(format), mChannels(channels), mClamp(IsIntegerFormat(format))
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    // Rejects a format, channel and rate combination before any byte reaches the temporary file.
    if (!sf_format_check(&info))
        throw RenderError::Processing(mOut->Message(DescribeFormat(format) + " cannot hold " +
                                                    std::to_string(channels) + " channels at " +
                                                    std::to_string(sampleRate) + " Hz"));
    // With SF_FALSE, libsndfile leaves the descriptor open when it closes the file. The descriptor
    // stays with mOut, so Commit can still use it after sf_close.
    mFile = sf_open_fd(mOut->Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!mFile)
        throw RenderError::Processing(mOut->Message(sf_strerror(nullptr)));
    // Out-of-range samples must saturate, never wrap around, in integer formats.
    sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The peak chunk of float files carries the time of writing, which would make two
    // renders of the same input differ.
    sf_command(mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

SoundFileWriter::~SoundFileWriter()
{
    Discard();
}

// libsndfile is closed before the OutputFile is dropped. A second call finds both already empty
// and does nothing.
void SoundFileWriter::Discard()
{
    if (mFile)
    {
        sf_close(mFile);
        mFile = nullptr;
    }
    mOut.reset();
}

void SoundFileWriter::Write(const float* interleaved, int frames)
{
    if (!mFile)
        throw RenderError::Processing("cannot write output: the file is already closed");
    const float* data = interleaved;
    if (mClamp)
    {
        // The samples are copied so that the caller's buffer is left untouched. mScratch keeps its
        // capacity between blocks.
        const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(mChannels);
        mScratch.assign(interleaved, interleaved + n);
        for (float& x : mScratch)
        {
            // 1.5 becomes 1.0 and -2 becomes -1, each counted. NaN fails both comparisons, so it
            // becomes 0.0 and is counted too. Exactly ±1.0 is kept and not counted.
            if (x >= -1.0f && x <= 1.0f)
                continue;
            ++mClipped;
            x = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); // NaN becomes silence
        }
        data = mScratch.data();
    }
    const sf_count_t written = sf_writef_float(mFile, data, frames);
    // The message is built before Discard because Discard drops mOut. The temporary is discarded,
    // so no partial file replaces the destination.
    if (written != frames)
    {
        const std::string message = mOut->Message(sf_strerror(mFile));
        Discard();
        throw RenderError::Processing(message);
    }
}

void SoundFileWriter::Commit()
{
    if (!mFile)
        throw RenderError::Processing("cannot write output: the file is already closed");
    // The order is sync, close, then for Ogg the serial is set through the descriptor that is
    // still open, then the file is put in place.
    sf_write_sync(mFile);
    const int err = sf_close(mFile);
    mFile = nullptr;
    std::string why;
    if (err != 0)
        why = sf_error_number(err);
    else if ((mFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG &&
             !SetOggSerial(mOut->Descriptor(), kOggSerial))
        why = "the Ogg stream could not be finished";
    if (!why.empty())
    {
        const std::string message = mOut->Message(why);
        Discard();
        throw RenderError::Processing(message);
    }
    // mOut is dropped after its commit, so the destructor's Discard later has nothing left to
    // discard.
    mOut->Commit();
    mOut.reset();
}
