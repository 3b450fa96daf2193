// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>

/// A one-line progress bar redrawn in place with carriage returns. A disabled bar
/// writes nothing at all.
class ProgressBar
{
public:
    /// Inputs shorter than this many seconds finish too fast to need a bar.
    static constexpr double kMinSeconds = 3.0;

    /// The bar is shown only when standard error is a terminal, --quiet is off and the
    /// input is long enough.
    static bool ShouldShow(bool quiet, int64_t totalFrames, int sampleRate);

    ProgressBar(bool enabled, int64_t totalFrames, int sampleRate, FILE* out = stderr);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    /// Redraws when the whole percentage has changed since the last drawing.
    void Update(int64_t doneFrames);
    /// Erases the bar, leaving the cursor at the start of an empty line.
    void Finish();

private:
    bool mEnabled;
    int64_t mTotal;
    int mSampleRate;
    FILE* mOut;
    int mLastPercent = -1;
};
