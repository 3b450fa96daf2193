// SPDX-License-Identifier: MIT
#include "RenderSummary.h"

#include "RenderLoop.h"

#include <cmath>
#include <cstdio>

namespace
{

std::string Dbfs(double peak)
{
    // An infinite level prints as "-inf dBFS". Other levels round to one decimal, so -3.04 gives
    // "-3.0 dBFS".
    const double db = PeakDbfs(peak);
    if (std::isinf(db))
        return "-inf dBFS";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f dBFS", db);
    return buf;
}

std::string Change(double before, double after)
{
    const double db = EnergyChangeDb(before, after);
    if (std::isnan(db))
        return "n/a (silent input)";
    char buf[32];
    // Changes smaller than 0.05 dB print as "+0.0 dB" rather than a signed rounding remnant. The
    // sign is always printed, so 1.26 gives "+1.3 dB".
    std::snprintf(buf, sizeof buf, "%+.1f dB", std::fabs(db) < 0.05 ? 0.0 : db);
    return buf;
}

} // namespace

std::string FormatRenderSummary(const RenderResult& result, int sampleRate, int channels,
                                double seconds)
{
    // Measured from input frames, so the silence fed for compensation does not lengthen the
    // duration.
    const double duration = static_cast<double>(result.inputFrames) / sampleRate;
    char speed[48];
    if (seconds > 0.0)
    {
        const double ratio = duration / seconds;
        // A ratio of 12.34 prints as "12x real time" and 3.21 as "3.2x real time". A zero time
        // prints a fixed text instead of dividing by zero.
        std::snprintf(speed, sizeof speed, ratio >= 10.0 ? "%.0fx real time" : "%.1fx real time",
                      ratio);
    }
    else
        std::snprintf(speed, sizeof speed, "real-time factor not measurable");

    char head[96];
    std::snprintf(head, sizeof head, "%.2f s, %d Hz, %s", duration, sampleRate,
                  channels == 1 ? "mono" : "stereo");
    return std::string(head) + ", peak in " + Dbfs(result.inputMeter.GetPeak()) + ", out " +
           Dbfs(result.outputMeter.GetPeak()) + ", below 150 Hz " +
           Change(result.inputMeter.GetLowEnergy(), result.outputMeter.GetLowEnergy()) +
           ", 150-600 Hz " +
           Change(result.inputMeter.GetMidEnergy(), result.outputMeter.GetMidEnergy()) + ", " +
           speed;
}
