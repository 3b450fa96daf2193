// SPDX-License-Identifier: MIT
#include "SoundFileWriter.h"

#include "OutputFormat.h"
#include "RenderError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

std::string Directory(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

RenderError CannotWrite(const std::string& path, const std::string& why)
{
  return RenderError::Processing("cannot write output '" + path + "': " + why);
}

} // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, int format, int channels,
                                 int sampleRate)
  : mPath(path), mChannels(channels), mClamp(IsIntegerFormat(format))
{
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw CannotWrite(path, "it is a directory");

  // The temporary file is hidden in the destination's directory so that the final
  // rename stays within one file system and is atomic.
  std::string pattern = Directory(path) + "/." + BaseName(path) + ".partial-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw CannotWrite(path, std::strerror(errno));
  mTempPath = name.data();

  // mkstemp makes the file private; give it the permissions a newly created file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);

  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info))
  {
    ::close(fd);
    ::unlink(mTempPath.c_str());
    throw CannotWrite(path, DescribeFormat(format) + " cannot hold " + std::to_string(channels) +
                                " channels at " + std::to_string(sampleRate) + " Hz");
  }
  mFile = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (!mFile)
  {
    const std::string why = sf_strerror(nullptr);
    ::close(fd);
    ::unlink(mTempPath.c_str());
    throw CannotWrite(path, why);
  }
  // Out-of-range samples must saturate, never wrap around, in integer formats.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // The peak chunk of float files carries the time of writing, which would make two
  // renders of the same input differ.
  sf_command(mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

SoundFileWriter::~SoundFileWriter() { Discard(); }

void SoundFileWriter::Discard()
{
  if (mFile)
  {
    sf_close(mFile);
    mFile = nullptr;
  }
  if (!mTempPath.empty())
  {
    ::unlink(mTempPath.c_str());
    mTempPath.clear();
  }
}

void SoundFileWriter::Write(const float* interleaved, int frames)
{
  if (!mFile)
    throw CannotWrite(mPath, "the file is already closed");
  const float* data = interleaved;
  if (mClamp)
  {
    const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(mChannels);
    mScratch.assign(interleaved, interleaved + n);
    for (float& x : mScratch)
    {
      if (x >= -1.0f && x <= 1.0f)
        continue;
      ++mClipped;
      x = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); // NaN becomes silence
    }
    data = mScratch.data();
  }
  const sf_count_t written = sf_writef_float(mFile, data, frames);
  if (written != frames)
  {
    const std::string why = sf_strerror(mFile);
    Discard();
    throw CannotWrite(mPath, why);
  }
}

void SoundFileWriter::Commit()
{
  if (!mFile)
    throw CannotWrite(mPath, "the file is already closed");
  sf_write_sync(mFile);
  const int err = sf_close(mFile);
  mFile = nullptr;
  if (err != 0)
  {
    Discard();
    throw CannotWrite(mPath, sf_error_number(err));
  }
  if (std::rename(mTempPath.c_str(), mPath.c_str()) != 0)
  {
    const std::string why = std::strerror(errno);
    Discard();
    throw CannotWrite(mPath, why);
  }
  mTempPath.clear();
}
