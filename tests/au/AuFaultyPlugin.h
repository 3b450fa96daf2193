// SPDX-License-Identifier: MIT
#pragma once

#include "AuTestPlugin.h"

#include <limits>

/// The test plugin with two faults a validation must find: it reports one sample less latency
/// than it delays by, and now and then puts a NaN into its output.
class AuFaultyPlugin : public AuTestPlugin
{
public:
    explicit AuFaultyPlugin(IPluginInstanceInfo instanceInfo) : AuTestPlugin(instanceInfo)
    {
        SetLatency(kLatency - 1);
    }

    void HandleReset() override
    {
        AuTestPlugin::HandleReset();
        SetLatency(kLatency - 1);
    }

    void ProcessBlock(double** inputs, double** outputs, int frameCount) override
    {
        AuTestPlugin::ProcessBlock(inputs, outputs, frameCount);
        if (blocks % 7 == 3 && frameCount > 0 && OutputConnected(0))
            outputs[0][frameCount - 1] = std::numeric_limits<double>::quiet_NaN();
    }
};
