// SPDX-License-Identifier: MIT
#pragma once

#include "FwMutex.h"
#include "FwPtrList.h"
#include "FwString.h"
#include "FwTypedBuf.h"
#include "IByteChunk.h"
#include "IMidiMsg.h"
#include "IParam.h"
#include "IPluginEditor.h"
#include "IPreset.h"
#include "ISysEx.h"
#include "LatencyDelay.h"
#include "TimeInfo.h"

#include <cmath>
#include <cstdint>

/// Base of every plugin: owns the parameters, presets, identity, channel configuration and
/// buffers, the attached editor and the one recursive mutex that serialises the host's render
/// thread, its control calls and the editor. A host binding derives from it and supplies the
/// pure operations; the concrete plugin derives from the binding.
class IAudioPlugin
{
public:
    /// One legal channel configuration; the side-chain inputs are the last nSidechain of nIn.
    struct ChannelIO
    {
        int32_t nIn = 0;
        int32_t nOut = 0;
        int32_t nSidechain = 0;
    };

    /// One input channel. Its slot in the input pointer array is what ProcessBlock reads.
    struct InChannel
    {
        bool connected = false;
        double** src = nullptr;
        /// Zeroed when unconnected; holds the converted samples of a float host buffer.
        FwTypedBuf<double> scratch;
        FwString label;
        bool sidechainDuplicate = false;
    };

    /// One output channel. Its slot in the output pointer array is what ProcessBlock writes.
    struct OutChannel
    {
        bool connected = false;
        double** dest = nullptr;
        /// Host float buffer that receives the converted scratch, or null.
        float* floatDest = nullptr;
        FwTypedBuf<double> scratch;
        FwString label;
    };

    /// Longest plugin, product and maker name, terminator included.
    static constexpr int kNameSize = 128;
    /// Channel counts above this in a configuration string are refused.
    static constexpr int kMaxChannels = 256;
    /// Bus names beyond this index are refused.
    static constexpr int kMaxBuses = 256;

    IAudioPlugin(int nParams, const char* channelIOString, int nPresets, const char* effectName,
                 const char* productName, const char* mfrName, int version, int uniqueID, int mfrID,
                 int latency, bool doesMidi, bool doesChunks, bool isInstrument, int api);
    IAudioPlugin(const IAudioPlugin&) = delete;
    IAudioPlugin& operator=(const IAudioPlugin&) = delete;
    virtual ~IAudioPlugin();

    // ---- Operations a plugin overrides --------------------------------------------------

    /// Rebuilds whatever depends on the sample rate or block size; the default only takes and
    /// releases the mutex. Any thread, takes the plugin mutex.
    virtual void HandleReset();
    /// Applies parameter index to the processing; the default only takes and releases the
    /// mutex. Any thread, called with the plugin mutex held.
    virtual void HandleParamChange(int index);
    /// Renders one block. The default copies input i to output i where there is an input and
    /// zeroes the other outputs. Audio thread, no allocation, called with the plugin mutex held.
    virtual void ProcessBlock(double** inputs, double** outputs, int frameCount);
    /// Called after the host's editor view was created. Main thread only.
    virtual void OnEditorOpened() {}
    /// Called with true at initialisation, false at uninitialisation and with the inverse of
    /// the bypass switch. Any thread, takes the plugin mutex.
    virtual void ActivationChanged(bool active);
    /// Forwards to SendMidi. Any thread, called with the plugin mutex held.
    virtual void HandleMidi(const IMidiMsg& message);
    virtual void HandleSysEx(const ISysEx& /*message*/) {}
    /// Appends the plugin state. Any thread, takes the plugin mutex.
    virtual bool WriteState(IByteChunk* chunk) { return SerializeParams(chunk); }
    /// Applies the plugin state read from startPos; returns the position after it or -1.
    /// Any thread, takes the plugin mutex.
    virtual int ReadState(const IByteChunk* chunk, int startPos)
    {
        return UnserializeParams(chunk, startPos);
    }
    virtual void EditorWindowResized() {}
    virtual void HostIdentified() {}
    /// Called before the editor changes size. Main thread only.
    virtual void OnEditorResize(int width, int height) = 0;
    /// The editor's value path: sets parameter index from a 0..1 position, tells the host and
    /// applies it. Any thread, takes the plugin mutex.
    virtual void SetParameterFromGUI(int index, double normalized);

    // ---- Operations the host binding supplies -------------------------------------------

    /// A gesture on parameter index starts. Any thread.
    virtual void BeginInformHostOfParamChange(int index) = 0;
    /// Parameter index changed from the plugin's side. Any thread, called with the mutex held.
    virtual void InformHostOfParamChange(int index, double normalized) = 0;
    /// A gesture on parameter index ends. Any thread.
    virtual void EndInformHostOfParamChange(int index) = 0;
    virtual void TellHostPresetChanged() = 0;
    virtual bool RendersOffline() { return false; }
    /// Project position in samples. Audio thread, no allocation.
    virtual double GetSamplePos() = 0;
    /// Beats per minute. Audio thread, no allocation.
    virtual double GetTempo() = 0;
    virtual void GetTimeSignature(int* outNumerator, int* outDenominator) = 0;
    /// Fills the transport and musical position; returns true.
    /// Audio thread, no allocation.
    virtual bool GetTime(TimeInfo* outTimeInfo) = 0;
    /// The identified host number; a binding identifies the host on first use.
    virtual int GetHost() { return host; }
    int GetApi() const { return api; }
    /// The editor changed its size. Main thread only.
    virtual void HostResizeEditor(int width, int height) = 0;
    virtual void PrepareForHost() {}
    /// Takes ownership of the editor and pushes every parameter's 0..1 value to it.
    /// Main thread only, takes the plugin mutex.
    virtual void AttachEditor(IPluginEditor* editor);
    /// Stores the latency in samples. Any thread, called with the plugin mutex held.
    /// Also sizes the bypass path's delay to match.
    virtual void SetLatency(int samples);
    virtual bool SendMidi(const IMidiMsg& message) = 0;
    /// Shows every parameter's real value on the editor. Any thread, takes the plugin mutex.
    virtual void PushValuesToEditor();
    virtual void OnPresetRestored() {}
    /// Sizes and zeroes every channel's scratch buffer for blocks of up to frames samples.
    /// Main thread only, called with the plugin mutex held.
    virtual void SetBlockSize(int frames);

    // ---- Identity and parameters --------------------------------------------------------

    int NParams() const { return params.GetSize(); }
    /// Parameter index, or null out of range.
    IParam* GetParam(int index) const { return params.Get(index); }
    const char* GetPluginName() const { return effectName; }
    const char* GetProductName() const { return productName; }
    const char* GetMakerName() const { return mfrName; }
    int GetUniqueID() const { return uniqueID; }
    int GetMakerID() const { return mfrID; }
    int GetLatency() const { return latency; }
    double GetSampleRate() const { return sampleRate; }
    int GetBlockSize() const { return blockSize; }
    IPluginEditor* GetEditor() const { return graphics; }
    FwMutex& GetMutex() { return mutex; }
    bool DoesMidi() const { return doesMidi; }
    bool DoesChunks() const { return doesChunks; }
    bool IsInstrument() const { return isInstrument; }
    bool IsBypassed() const { return isBypassed; }
    void SetBypassed(bool bypassed) { isBypassed = bypassed; }
    int GetHostVersion() const { return hostVersion; }
    /// The packed version, or with decimal major * 10000 + minor * 100 + revision.
    int GetPluginVersion(bool decimal) const;
    /// Prints "v<major>.<minor>.<revision>" into out (outSize bytes, cut to fit).
    void GetPluginVersionText(char* out, int outSize) const;
    /// Stores the sample rate; nothing else. Main thread only, called with the mutex held.
    void SetSampleRate(double hz) { sampleRate = hz; }
    /// Whether the plugin can run at a sample rate; a binding refuses the others and keeps the
    /// plugin at its previous rate. Any thread.
    virtual bool SupportsSampleRate(double hz) const { return std::isfinite(hz) && hz > 0.0; }
    /// sampleRate * 60 / tempo, or 0 when the tempo is not positive.
    double GetSamplesPerBeat();
    /// Resizes the editor when the size differs, telling the plugin first. Main thread only.
    void ResizeEditor(int width, int height);
    /// Resets the plugin when the host's transport has just started. Audio thread, called with
    /// the plugin mutex held.
    void ResetOnTransportStart();

    // ---- State chunk --------------------------------------------------------------------

    /// Appends every parameter's real value as an 8-byte double, in index order.
    /// Any thread, takes the plugin mutex.
    bool SerializeParams(IByteChunk* chunk);
    /// Reads the values back from startPos (see the README for the short-chunk rule) and calls
    /// HandleParamChange for every parameter; returns the position after them, or -1.
    /// Any thread, takes the plugin mutex.
    int UnserializeParams(const IByteChunk* chunk, int startPos);

    // ---- Presets (any thread, take the plugin mutex) ------------------------------------

    int NPresets() const { return presets.GetSize(); }
    int GetCurrentPresetIdx() const { return currentPreset; }
    /// The preset's name, or empty text out of range.
    const char* GetPresetName(int index) const;
    bool IsPresetInitialized(int index) const;
    /// The preset's stored chunk, or null out of range.
    const IByteChunk* GetPresetChunk(int index) const;
    void StoreDefaultPreset(const char* name, int count);
    /// One value per parameter in index order: int for Bool, Int and Enum, else double.
    bool MakePresetFromValues(const char* name, ...);
    /// count pairs of (int index, value typed as above); unnamed parameters keep their
    /// current value.
    bool MakePresetFromNamedParams(const char* name, int count, ...);
    bool MakePresetFromChunk(const char* name, const IByteChunk& chunk);
    bool MakePresetFromBlob(const char* name, const char* base64Text, int byteCount);
    bool RestorePreset(int index);
    bool RestorePresetByName(const char* name);
    void ModifyCurrentPreset(const char* name = nullptr);
    void DropEmptyPresets();
    bool SerializePresets(IByteChunk* chunk);
    int UnserializePresets(const IByteChunk* chunk, int startPos);

    // ---- Developer dumps (main thread only) ---------------------------------------------

    /// Writes the current values as a MakePresetFromNamedParams call; paramEnumNames holds one
    /// enumerator name per parameter (or is null, which prints indices).
    bool WritePresetSource(const char* path, const char* const* paramEnumNames);
    /// Writes the current state as a MakePresetFromBlob call.
    bool WritePresetBlob(const char* path);
    /// Writes every initialised preset as a MakePresetFromBlob call.
    bool WriteBankBlob(const char* path);

    // ---- Channels and host --------------------------------------------------------------

    /// Parses a channel string ("1-1-0 2-2-0") and appends its configurations to out.
    static void ParseChannelIOs(const char* channelIOString, FwPtrList<ChannelIO>* out);
    int NChannelIO() const { return channelIOs.GetSize(); }
    const ChannelIO* GetChannelIO(int index) const { return channelIOs.Get(index); }
    /// True when a configuration has nIn total inputs and nOut outputs; -1 matches any.
    bool LegalIO(int nIn, int nOut) const;
    int NInChannels() const { return inChannels.GetSize(); }
    int NOutChannels() const { return outChannels.GetSize(); }
    int NSidechainChannels() const { return maxSidechainChannels; }

    void SetDefaultChannelLabels();
    void NameInputBus(int bus, const char* text);
    void NameOutputBus(int bus, const char* text);
    /// Bus name, or empty text when never named.
    const char* GetInputBusName(int bus) const;
    const char* GetOutputBusName(int bus) const;
    int NInputBusNames() const { return inputBusNames.GetSize(); }
    int NOutputBusNames() const { return outputBusNames.GetSize(); }
    void LabelInputChannel(int channel, const char* text);
    void LabelOutputChannel(int channel, const char* text);
    const char* GetInputChannelLabel(int channel) const;
    const char* GetOutputChannelLabel(int channel) const;

    // Buffer binding: audio thread, no allocation, called with the plugin mutex held.
    void SetInputsConnected(int first, int count, bool connected);
    void SetOutputsConnected(int first, int count, bool connected);
    void BindInputBuffers(int first, int count, double* const* buffers);
    void BindInputBuffersFromFloat(int first, int count, const float* const* floatBuffers,
                                   int frames);
    void BindOutputBuffers(int first, int count, double* const* buffers);
    void BindOutputBuffersToFloat(int first, int count, float* const* floatBuffers);
    /// Runs ProcessBlock and converts the connected outputs to the float buffers.
    void ProcessToFloat(int frames);
    /// Copies inputs to outputs delayed by the latency, as processing delays them, and converts
    /// them to the float buffers. A missing input gives silence.
    void BypassToFloat(int frames);
    /// Silences what the bypass path's delay holds (a host's reset). Audio thread.
    void ClearBypassDelay() { bypassDelay.Clear(); }
    bool InputConnected(int index) const;
    bool OutputConnected(int index) const;
    bool IsSidechainDuplicate(int index) const;
    /// Under Logic, marks side-chain inputs that repeat the main inputs as duplicates.
    void CheckSidechainDuplicate(int frames);
    /// Identifies the host from its name or bundle identifier.
    void SetHost(const char* text, int version);
    /// Display name of the identified host.
    const char* GetHostName();
    const char* GetApiString() const;

protected:
    // Fields, in the order the framework defines them.
    FwPtrList<ChannelIO> channelIOs;
    FwMutex mutex;
    char effectName[kNameSize] = {};
    char productName[kNameSize] = {};
    char mfrName[kNameSize] = {};
    int32_t uniqueID;
    int32_t mfrID;
    int32_t version;
    int32_t api;
    int32_t host = -1;
    int32_t hostVersion = 0;
    bool doesChunks;
    bool isInstrument;
    bool doesMidi;
    bool isBypassed = false;
    int32_t currentPreset = 0;
    double sampleRate = 44100.0;
    int32_t blockSize = 0;
    int32_t latency;
    FwPtrList<FwString> paramGroups;
    int32_t maxSidechainChannels = 0;
    IPluginEditor* graphics = nullptr; // owned
    FwPtrList<IParam> params;
    FwPtrList<IPreset> presets;
    FwTypedBuf<double*> inData;
    FwTypedBuf<double*> outData;
    FwPtrList<FwString> inputBusNames;
    FwPtrList<FwString> outputBusNames;
    FwPtrList<InChannel> inChannels;
    FwPtrList<OutChannel> outChannels;
    bool transportWasRunning = false;

private:
    /// The input of output channel i on the bypass path (null when there are no inputs).
    const double* BypassSource(int i) const;

    LatencyDelay bypassDelay;

    IPreset* FirstFreePreset() const;
    void MakeUserPresetName(char* out, int outSize) const;
    bool WriteOutputsToFloat(int frames);
};
