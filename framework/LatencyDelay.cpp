// SPDX-License-Identifier: MIT
#include "LatencyDelay.h"

#include <algorithm>
#include <cstring>
#include <new>

bool LatencyDelay::Prepare(int channels, int newDelay)
{
    if (channels < 0 || newDelay < 0)
        return false;
    // An unchanged size returns at once without clearing, so the audio thread can call it without
    // allocating.
    if (static_cast<size_t>(channels) == lines.size() && newDelay == delay)
        return true;
    try
    {
        // The new lines are built before the swap, so a failed allocation leaves the old lines and
        // delay as they were.
        std::vector<Line> fresh(static_cast<size_t>(channels));
        for (Line& line : fresh)
            line.samples.assign(static_cast<size_t>(newDelay), 0.0);
        lines.swap(fresh);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    delay = newDelay;
    return true;
}

void LatencyDelay::Clear()
{
    for (Line& line : lines)
    {
        std::fill(line.samples.begin(), line.samples.end(), 0.0);
        line.pos = 0;
    }
}

LatencyDelay::Line* LatencyDelay::LineOf(int channel)
{
    // A zero delay gives no line, so Process passes through instead of running an index that never
    // wraps over an empty buffer.
    if (delay == 0 || channel < 0 || static_cast<size_t>(channel) >= lines.size())
        return nullptr;
    return &lines[static_cast<size_t>(channel)];
}

void LatencyDelay::Process(int channel, const double* in, double* out, int frames)
{
    Line* line = LineOf(channel);
    if (!line)
    {
        // memmove because in and out may overlap.
        if (out != in && frames > 0)
            std::memmove(out, in, sizeof(double) * static_cast<size_t>(frames));
        return;
    }
    double* s = line->samples.data();
    int pos = line->pos;
    for (int i = 0; i < frames; ++i)
    {
        const double x = in[i];
        // Reading the old sample before storing the new one lets in and out be the same buffer.
        // Example: with delay 3, the sample written at frame 0 comes out at frame 3.
        out[i] = s[pos];
        s[pos] = x;
        if (++pos == delay)
            pos = 0;
    }
    line->pos = pos;
}

void LatencyDelay::Feed(int channel, const double* in, int frames)
{
    Line* line = LineOf(channel);
    if (!line)
        return;
    double* s = line->samples.data();
    int pos = line->pos;
    for (int i = 0; i < frames; ++i)
    {
        // Same circular write as Process without the read, so the line stays in step with the
        // input while nothing is output.
        s[pos] = in ? in[i] : 0.0;
        if (++pos == delay)
            pos = 0;
    }
    line->pos = pos;
}
