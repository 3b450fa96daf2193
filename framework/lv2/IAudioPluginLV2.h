// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPlugin.h"
#include "Lv2PortLayout.h"
#include "Lv2UiParamListener.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

/// The LV2 binding: turns the plugin into an LV2 plugin with one control port per parameter,
/// a latency output and one audio port per channel of the configuration the host picked
/// (see Lv2PortLayout). Port changes reach the plugin between blocks through its parameter
/// handler, as a host's parameter change does; the state is the plugin's own chunk.
///
/// Every host call takes the plugin mutex. LV2 never runs the instantiation-class calls
/// (instantiate, activate, deactivate, restore, cleanup) beside run(); only save() may come
/// from another thread while run() works, and it holds the mutex just long enough to copy the
/// parameter values.
class IAudioPluginLV2 : public IAudioPlugin
{
public:
    /// What the module's factory hands the plugin. Nothing yet: the host's details arrive with
    /// instantiate.
    struct InstanceInfo
    {
    };

    /// Block length used when the host does not announce one.
    static constexpr int kDefaultBlockSize = 4096;
    /// Longest block the plugin is prepared for; longer host blocks are split.
    static constexpr int kMaxBlockSize = 8192;

    IAudioPluginLV2(InstanceInfo instanceInfo, int nParams, const char* channelIOString,
                    int nPresets, const char* effectName, const char* productName,
                    const char* mfrName, int version, int uniqueID, int mfrID, int latency,
                    bool doesMidi, bool doesChunks, bool isInstrument);

    // ---- Host calls ---------------------------------------------------------------------

    /// Sets the instance up for its life: rate, channel configuration, block length (from the
    /// host's options when it gives them) and the URID map. False when the plugin refuses the
    /// rate or the buffers cannot be had. Main thread only, takes the plugin mutex.
    bool Lv2Setup(double rate, const Lv2PortLayout& layout, const std::string& stateKey,
                  const LV2_Feature* const* features);
    /// Remembers a port's buffer; unknown ports are ignored. Audio thread, no allocation.
    void Lv2ConnectPort(uint32_t port, void* data);
    /// Resets the processing; the next run takes every control port as the starting values.
    /// Main thread only, takes the plugin mutex.
    void Lv2Activate();
    /// Main thread only, takes the plugin mutex.
    void Lv2Deactivate();
    /// Applies changed control ports and the enabled switch, processes frames samples (or, when
    /// disabled, passes them on delayed by the latency) in blocks of at most the block length
    /// and writes the latency port. Audio thread, takes the plugin mutex; allocates only
    /// while the first blocks after a reset size the engine's buffers.
    void Lv2Run(uint32_t frames);
    /// Stores the state chunk. Any thread, takes the plugin mutex briefly.
    LV2_State_Status Lv2Save(LV2_State_Store_Function store, LV2_State_Handle handle);
    /// Applies a saved chunk; a missing one restores the defaults, a damaged one (wrong type or
    /// size) is refused and changes nothing. Main thread only, takes the plugin mutex.
    LV2_State_Status Lv2Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    const Lv2PortLayout& GetPortLayout() const { return layout; }

    // ---- The base's host-facing operations ----------------------------------------------

    // LV2 carries parameter changes from the plugin's side through a UI's port writes: an
    // instance that runs in the host's processing has nothing to tell it, and the instance
    // behind an LV2 UI hands its editor's changes to that UI.
    void BeginInformHostOfParamChange(int index) override;
    void InformHostOfParamChange(int index, double normalized) override;
    void EndInformHostOfParamChange(int index) override;
    /// Where the editor's parameter changes go: the LV2 UI showing this instance's editor, or
    /// null (the default) for nowhere. Main thread only.
    void SetUiParamListener(Lv2UiParamListener* listener) { uiParamListener = listener; }
    void TellHostPresetChanged() override {}
    double GetSamplePos() override { return 0.0; }
    double GetTempo() override { return TimeInfo().tempo; }
    void GetTimeSignature(int* outNumerator, int* outDenominator) override;
    /// No transport reaches the plugin: the defaults, with the transport stopped.
    bool GetTime(TimeInfo* outTimeInfo) override;
    int GetHost() override;
    void HostResizeEditor(int width, int height) override;
    bool SendMidi(const IMidiMsg& /*message*/) override { return false; }

private:
    /// Takes control port index's value when it changed since it was last taken; true when the
    /// parameter was set from it.
    bool TakeControlPort(int index);
    /// Marks every parameter's current value as the one its port holds.
    void SyncPortShadows();
    void WriteLatencyPort();
    /// Follows the enabled port: bypass on or off, as a host's bypass switch does.
    void TakeEnabledPort();

    Lv2PortLayout layout;
    Lv2UiParamListener* uiParamListener = nullptr;
    LV2_URID_Map* map = nullptr;
    LV2_URID stateKeyUrid = 0;
    LV2_URID chunkTypeUrid = 0;
    bool initialPushPending = true;

    std::vector<float*> controlPorts;
    /// The port value each parameter was last set from. A port that still holds it is left
    /// alone, so a restored state keeps its exact values until the host moves the port.
    std::vector<float> portShadows;
    float* latencyPort = nullptr;
    float* enabledPort = nullptr;
    std::vector<const float*> audioIns;
    std::vector<float*> audioOuts;
    // Per-block views of the audio ports at the current offset.
    std::vector<const float*> blockIns;
    std::vector<float*> blockOuts;
};
