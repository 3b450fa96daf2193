// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginBinding.h"

#include <atomic>
#include <vector>

/// A small plugin on the Audio Unit binding: four parameters of every kind, two groups, two
/// presets, and a block path that delays the input by its latency and applies a gain. It records
/// what the binding calls, so that tests can see it.
class AuTestPlugin : public IAudioPluginBinding
{
public:
    enum EParams
    {
        kGain = 0, // Double, -24 .. 12 dB, group "Level"
        kMode,     // Int, 0 .. 3
        kSwitch,   // Bool, "off"/"on", group "Level"
        kShape,    // Enum of three texts, group "Tone"
        kNumParams
    };
    static constexpr int kLatency = 32;

    explicit AuTestPlugin(IPluginInstanceInfo instanceInfo);
    ~AuTestPlugin() override;
    /// Plugins of this class alive in the process.
    static int Live() { return live; }

    void HandleReset() override;
    void HandleParamChange(int index) override;
    void ActivationChanged(bool active) override;
    void ProcessBlock(double** inputs, double** outputs, int frameCount) override;
    void OnEditorResize(int, int) override {}
    /// A rate this plugin claims it cannot run at, so that tests see the binding ask it.
    static constexpr double kRefusedRate = 12345.0;
    bool SupportsSampleRate(double hz) const override
    {
        return hz != kRefusedRate && IAudioPluginBinding::SupportsSampleRate(hz);
    }

    std::vector<int> paramChanges;
    std::vector<bool> activations;
    int resets = 0;
    int blocks = 0;
    TimeInfo lastTime;

private:
    static inline std::atomic<int> live{0};
    std::vector<double> delayLine[2];
    int writePos = 0;
};
