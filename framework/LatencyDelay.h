// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

/// Delays each output channel's bypassed signal by the plugin's reported latency, so that a
/// host compensating that latency hears a bypassed track at the same time as a processed one,
/// and toggling bypass does not move it. While the plugin processes, the lines are fed with
/// the same input, so that a bypass switched on continues the signal without a gap.
class LatencyDelay
{
public:
    /// Sizes the lines for channels of delay samples each. Only a change of size allocates
    /// and clears; false (and the old size kept) without the memory. Main thread only, or the
    /// audio thread when the size is unchanged.
    bool Prepare(int channels, int delay);
    /// Silences every line. Audio thread, no allocation.
    void Clear();
    int Delay() const { return delay; }
    /// out = in delayed by the line of channel; in and out may be the same buffer. A channel
    /// without a line passes through. Audio thread, no allocation.
    void Process(int channel, const double* in, double* out, int frames);
    /// Pushes in (silence when null) through the line of channel, discarding what leaves it.
    /// Audio thread, no allocation.
    void Feed(int channel, const double* in, int frames);

private:
    struct Line
    {
        std::vector<double> samples;
        int pos = 0;
    };

    Line* LineOf(int channel);

    std::vector<Line> lines;
    int delay = 0;
};
