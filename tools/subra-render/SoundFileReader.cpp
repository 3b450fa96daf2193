// SPDX-License-Identifier: MIT
#include "SoundFileReader.h"

#include "RenderError.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

SoundFileReader::SoundFileReader(const std::string& path) : mPath(path)
{
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0)
    throw RenderError::Processing("cannot read input '" + path + "': " + std::strerror(errno));
  if (S_ISDIR(st.st_mode))
    throw RenderError::Processing("cannot read input '" + path + "': it is a directory");

  mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
  if (!mFile)
  {
    const int err = sf_error(nullptr);
    if (err == SF_ERR_SYSTEM)
      throw RenderError::Processing("cannot read input '" + path + "': " + sf_strerror(nullptr));
    throw RenderError::Processing("input '" + path + "' is not in a format libsndfile can read (" +
                                  sf_strerror(nullptr) + ")");
  }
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
}

SoundFileReader::~SoundFileReader()
{
  if (mFile)
    sf_close(mFile);
}

int SoundFileReader::Read(float* interleaved, int frames)
{
  const sf_count_t n = sf_readf_float(mFile, interleaved, frames);
  if (n < 0 || (n < frames && sf_error(mFile) != SF_ERR_NO_ERROR))
    throw RenderError::Processing("error reading '" + mPath + "': " + sf_strerror(mFile));
  return static_cast<int>(n);
}
