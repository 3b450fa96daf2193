// SPDX-License-Identifier: MIT
#pragma once

#include "AuTestPlugin.h"

#include <limits>
#include <vector>

/// The test plugin with faults a validation must find: it reports less latency than it delays
/// by (one sample up to 48 kHz, two above), now and then puts a NaN into its output, replays its
/// last input block once the input is gone, tells latency listeners before the value changes,
/// and takes class-info data too short for its parameters as read.
class AuFaultyPlugin : public AuTestPlugin
{
public:
    explicit AuFaultyPlugin(IPluginInstanceInfo instanceInfo) : AuTestPlugin(instanceInfo)
    {
        SetLatency(FaultyLatency());
    }

    void HandleReset() override
    {
        AuTestPlugin::HandleReset();
        SetLatency(FaultyLatency());
    }

    /// The listeners are told while the property still reads the old value.
    void SetLatency(int samples) override
    {
        AuTestPlugin::SetLatency(GetLatency());
        IAudioPlugin::SetLatency(samples);
    }

    /// A chunk that ends early counts as read.
    int ReadState(const IByteChunk* chunk, int startPos) override
    {
        const int pos = AuTestPlugin::ReadState(chunk, startPos);
        return pos < 0 && chunk ? chunk->Size() + 1 : pos;
    }

    void ProcessBlock(double** inputs, double** outputs, int frameCount) override
    {
        for (int c = 0; c < 2 && frameCount > 0; ++c)
        {
            std::vector<double>& last = lastInput[c];
            if (InputConnected(c))
                last.assign(inputs[c], inputs[c] + frameCount);
            else if (static_cast<int>(last.size()) >= frameCount)
                std::copy(last.begin(), last.begin() + frameCount, inputs[c]);
        }
        AuTestPlugin::ProcessBlock(inputs, outputs, frameCount);
        if (blocks % 7 == 3 && frameCount > 0 && OutputConnected(0))
            outputs[0][frameCount - 1] = std::numeric_limits<double>::quiet_NaN();
    }

private:
    int FaultyLatency() const { return kLatency - (GetSampleRate() > 48000.0 ? 2 : 1); }

    std::vector<double> lastInput[2];
};
