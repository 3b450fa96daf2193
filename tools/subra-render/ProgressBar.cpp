// SPDX-License-Identifier: MIT
#include "ProgressBar.h"

#include "StopSignals.h"

#include <unistd.h>

#include <algorithm>

// The bar is wanted only when the input lasts more than kMinSeconds. At 48000 Hz that means more
// than 144000 frames. The isatty test keeps the bar out of standard error when it is redirected to
// a file or pipe.
bool ProgressBar::ShouldShow(bool quiet, int64_t totalFrames, int sampleRate)
{
    return !quiet && sampleRate > 0 &&
           static_cast<double>(totalFrames) > kMinSeconds * sampleRate &&
           ::isatty(STDERR_FILENO) == 1;
}

// A bar with no frames or no sample rate stays disabled, so Update never divides by a zero mTotal.
ProgressBar::ProgressBar(bool enabled, int64_t totalFrames, int sampleRate, FILE* out)
    : mEnabled(enabled && totalFrames > 0 && sampleRate > 0), mTotal(totalFrames),
      mSampleRate(sampleRate), mOut(out)
{}

ProgressBar::~ProgressBar()
{
    Finish();
}

void ProgressBar::Update(int64_t doneFrames)
{
    if (!mEnabled)
        return;
    const int64_t done = std::min(std::max<int64_t>(doneFrames, 0), mTotal);
    // Example: 1000 of 3000 frames gives 33 percent. Further calls within the same whole percent
    // return here without drawing.
    const int percent = static_cast<int>(done * 100 / mTotal);
    if (percent == mLastPercent)
        return;
    mLastPercent = percent;

    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    // At 33 percent, 33 * 40 / 100 = 13 cells are drawn as '#'.
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    SetProgressBarShown(true);
    std::fprintf(mOut, "\r[%s] %3d%%  %.1f / %.1f s", bar, percent,
                 static_cast<double>(done) / mSampleRate,
                 static_cast<double>(mTotal) / mSampleRate);
    std::fflush(mOut);
}

void ProgressBar::Finish()
{
    // When nothing has been drawn since the last Finish, there is nothing to erase. Resetting
    // mLastPercent makes a second call, such as the destructor's, do nothing.
    if (!mEnabled || mLastPercent < 0)
        return;
    std::fputs("\r\033[K", mOut); // carriage return, erase to the end of the line
    std::fflush(mOut);
    SetProgressBarShown(false);
    mLastPercent = -1;
}
