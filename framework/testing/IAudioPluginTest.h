// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPlugin.h"
#include "TestInstanceInfo.h"

#include <vector>

/// A host binding for tests and offline tools: it records what the plugin tells the host
/// (latency, parameter changes, gestures) and lets the caller play the host (sample rate,
/// block size, connections, transport) and render blocks through the base's buffer binding.
class IAudioPluginTest : public IAudioPlugin
{
public:
    struct ParamChange
    {
        int index;
        double normalized;
    };

    IAudioPluginTest(TestInstanceInfo instanceInfo, int nParams, const char* channelIOString,
                     int nPresets, const char* effectName, const char* productName,
                     const char* mfrName, int version, int uniqueID, int mfrID, int latency,
                     bool doesMidi, bool doesChunks, bool isInstrument);

    // ---- Playing the host (any thread, take the plugin mutex) ---------------------------

    /// Pushes every parameter through HandleParamChange in index order and activates the
    /// plugin, as a host's initialisation does.
    void Initialize();
    /// Deactivates the plugin.
    void Uninitialize();
    /// Sets the sample rate and resets, as a host's format change does.
    void ChangeSampleRate(double hz);
    /// Sets the largest block and resets.
    void ChangeBlockSize(int frames);
    /// Connects the first nIn inputs and nOut outputs and disconnects the others.
    void SetConnections(int nIn, int nOut);
    void SetTimeInfo(const TimeInfo& info) { timeInfo = info; }
    void SetTransportRunning(bool running) { timeInfo.transportIsRunning = running; }
    /// Renders one block of float buffers, one per connected channel, in channel order:
    /// converts them, runs ProcessBlock (or the bypass path) and converts the outputs back.
    void RenderFloat(const float* const* inputs, float* const* outputs, int frames);
    /// Renders one block of double buffers, one per connected channel, through ProcessBlock.
    void RenderDouble(double* const* inputs, double* const* outputs, int frames);

    // ---- What the plugin told the host --------------------------------------------------

    const std::vector<int>& ReportedLatencies() const { return latencies; }
    const std::vector<ParamChange>& ParamChanges() const { return paramChanges; }
    const std::vector<int>& GestureBegins() const { return gestureBegins; }
    const std::vector<int>& GestureEnds() const { return gestureEnds; }
    int PresetChangeCount() const { return presetChanges; }
    const std::vector<IMidiMsg>& SentMidi() const { return sentMidi; }
    void ClearReports();

    // ---- The binding's side of the base -------------------------------------------------

    void BeginInformHostOfParamChange(int index) override;
    void InformHostOfParamChange(int index, double normalized) override;
    void EndInformHostOfParamChange(int index) override;
    void TellHostPresetChanged() override;
    double GetSamplePos() override;
    double GetTempo() override;
    void GetTimeSignature(int* outNumerator, int* outDenominator) override;
    bool GetTime(TimeInfo* outTimeInfo) override;
    int GetHost() override;
    void HostResizeEditor(int width, int height) override;
    void PrepareForHost() override;
    void SetLatency(int samples) override;
    bool SendMidi(const IMidiMsg& message) override;

private:
    TestInstanceInfo instance;
    TimeInfo timeInfo;
    std::vector<int> latencies;
    std::vector<ParamChange> paramChanges;
    std::vector<int> gestureBegins;
    std::vector<int> gestureEnds;
    std::vector<IMidiMsg> sentMidi;
    int presetChanges = 0;
};
