// SPDX-License-Identifier: MIT
#include "AuTestPlugin.h"
#include "NumericConstants.h"

#include <cmath>

// The binding receives the parameter count, a channel-configuration string, two presets, the name
// fields, a packed version, the two four-character codes and kLatency as the initial latency.
AuTestPlugin::AuTestPlugin(IPluginInstanceInfo instanceInfo)
    : IAudioPluginBinding(instanceInfo, kNumParams, "1-1-0 2-2-0", 2, "AU Test", "", "Tarnwig",
                          0x10203, 0x74657374 /* 'test' */, 0x54727767 /* 'Trwg' */, kLatency,
                          false, false, false)
{
    GetParam(kGain)->DefineDouble("Gain", 0.0, -24.0, 12.0, 0.1, "dB", "Level", 1.0);
    GetParam(kMode)->DefineInt("Mode", 1, 0, 3);
    GetParam(kSwitch)->DefineBool("Switch", false, "", "Level");
    GetParam(kShape)->DefineEnum("Shape", 0, 3, "", "Tone");
    GetParam(kShape)->AddDisplayText(0, "sine");
    GetParam(kShape)->AddDisplayText(1, "square");
    GetParam(kShape)->AddDisplayText(2, "saw");
    // Each channel's delay line starts as kLatency zeros, so the first kLatency output samples of
    // a fresh plugin are silence.
    for (auto& line : delayLine)
        line.assign(kLatency, 0.0);
    StoreDefaultPreset("-", 1);
    // Values go in parameter order: gain 12 dB, mode 3, switch on, shape 2 ("saw").
    MakePresetFromValues("Loud", 12.0, 3, 1, 2);
    SetDefaultChannelLabels();
    // The live count goes up here and down in the destructor, so tests can check that every plugin
    // they open is freed.
    ++live;
}

AuTestPlugin::~AuTestPlugin()
{
    --live;
}

void AuTestPlugin::HandleReset()
{
    // The reset counter and delay state change under the plugin mutex, the same mutex
    // HandleParamChange takes to append.
    FwMutexLock lock(GetMutex());
    ++resets;
    for (auto& line : delayLine)
        line.assign(kLatency, 0.0);
    writePos = 0;
    // The latency is set again on every reset, so a subclass that overrides SetLatency sees the
    // call each time.
    SetLatency(kLatency);
}

void AuTestPlugin::HandleParamChange(int index)
{
    FwMutexLock lock(GetMutex());
    paramChanges.push_back(index);
}

void AuTestPlugin::ActivationChanged(bool active)
{
    // The call is recorded before the base class handles it, so the order of activations is
    // visible even if the base call fails.
    activations.push_back(active);
    IAudioPlugin::ActivationChanged(active);
}

void AuTestPlugin::ProcessBlock(double** inputs, double** outputs, int frameCount)
{
    ++blocks;
    GetTime(&lastTime);
    // The gain in dB becomes a linear factor through the exponential, so 0 dB gives exactly 1.
    const double gain = std::exp(GetParam(kGain)->Value() * kNeperPerDb);
    // With the second input unconnected, both outputs read input 0.
    const int nIn = InputConnected(1) ? 2 : 1;
    for (int c = 0; c < 2; ++c)
    {
        if (!OutputConnected(c))
            continue;
        const double* in = inputs[c < nIn ? c : 0];
        double* out = outputs[c];
        std::vector<double>& line = delayLine[c];
        // Every channel starts from the same position, and the shared position is advanced only
        // once after the loop.
        int pos = writePos;
        for (int i = 0; i < frameCount; ++i)
        {
            const double x = std::isfinite(in[i]) ? in[i] : 0.0; // damaged input is silence
            // The sample is read before it is overwritten, so a sample stored at pos comes out
            // exactly kLatency frames later.
            out[i] = line[static_cast<size_t>(pos)] * gain;
            line[static_cast<size_t>(pos)] = x;
            pos = (pos + 1) % kLatency;
        }
    }
    // Example: writePos 30 with 5 frames gives (30 + 5) % 32 = 3.
    writePos = (writePos + frameCount) % kLatency;
}
