// SPDX-License-Identifier: MIT
#pragma once

#include "AuPlatform.h"
#include "FwString.h"
#include "FwTypedBuf.h"
#include "IAudioPlugin.h"

#include <vector>

/// The Audio Unit binding: turns the plugin into a version-2 Audio Unit effect. It answers the
/// component selectors, the Audio Unit properties and parameter calls, renders with the pulling
/// of upstream audio, and tells the host about parameter gestures, latency and preset changes.
/// Every host call except open and close runs with the plugin mutex held.
class IAudioPluginAU : public IAudioPlugin
{
public:
    /// What the factory hands the plugin: the bundle identifier and the Cocoa view class.
    struct InstanceInfo
    {
        FwString bundleID;
        FwString viewClassName;
    };

    /// One input or output bus, as the host sees it.
    struct AuBus
    {
        bool connected = false;
        /// Channels the host set through a stream format; -1 when it has not said.
        int32_t nHostChannels = -1;
        int32_t nPlugChannels = 0;
        int32_t plugChannelStartIdx = 0;
    };

    enum ConnectionType
    {
        kNotConnected = 0,
        kDirectFastProc = 1,
        kDirectNoFastProc = 2,
        kRenderCallback = 3,
    };

    /// How one input bus is fed.
    struct AuInputConnection
    {
        void* upstreamStorage = nullptr;
        AudioUnit upstreamUnit = nullptr;
        int32_t upstreamBusIdx = 0;
        AudioUnitRenderProc upstreamRender = nullptr;
        AURenderCallbackStruct callback = {nullptr, nullptr};
        int32_t connectionType = kNotConnected;
    };

    struct PropertyListener
    {
        AudioUnitPropertyID propID;
        AudioUnitPropertyListenerProc listenerProc;
        void* userData;
    };

    struct RenderNotify
    {
        AURenderCallback proc;
        void* refCon;
    };

    /// Highest sample rate the binding accepts; above it the transform sizes grow past what
    /// the plugin can allocate sensibly.
    static constexpr double kMaxSampleRate = 768000.0;
    /// Largest MaximumFramesPerSlice accepted; the scratch buffers are sized from it.
    static constexpr UInt32 kMaxFramesPerSliceLimit = 65536;
    /// Input buses are pulled through a buffer list of at most this many channels.
    static constexpr int kMaxPullChannels = 64;

    IAudioPluginAU(InstanceInfo instanceInfo, int nParams, const char* channelIOString,
                   int nPresets, const char* effectName, const char* productName,
                   const char* mfrName, int version, int uniqueID, int mfrID, int latency,
                   bool doesMidi, bool doesChunks, bool isInstrument);
    ~IAudioPluginAU() override;

    // ---- Host calls ---------------------------------------------------------------------

    /// Answers one component selector other than open and close. Any thread, takes the
    /// plugin mutex.
    ComponentResult Dispatch(ComponentParameters* params);
    /// Property size, writability and (with data) value. ioSize holds the caller's buffer size
    /// on the way in and the property's size on the way out; outData null asks for the size
    /// only. Any thread, called with the plugin mutex held.
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         UInt32* ioSize, Boolean* outWritable, void* outData);
    /// Writes a property, then calls its listeners (whatever the result), so that a listener
    /// reading the property sees what the write left. Any thread, called with the mutex held.
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* data, UInt32 size);
    /// Fast-dispatch parameter read. Any thread, takes the plugin mutex.
    static OSStatus GetParamProc(void* plugin, AudioUnitParameterID id, AudioUnitScope scope,
                                 AudioUnitElement element, AudioUnitParameterValue* outValue);
    /// Fast-dispatch parameter write. Any thread, takes the plugin mutex.
    static OSStatus SetParamProc(void* plugin, AudioUnitParameterID id, AudioUnitScope scope,
                                 AudioUnitElement element, AudioUnitParameterValue value,
                                 UInt32 bufferOffset);
    /// Fast-dispatch render. Audio thread, takes the plugin mutex.
    static OSStatus RenderProc(void* plugin, AudioUnitRenderActionFlags* ioActionFlags,
                               const AudioTimeStamp* timeStamp, UInt32 outputBus, UInt32 frames,
                               AudioBufferList* bufferList);
    /// Pulls the inputs and renders one block of an output bus. Audio thread, takes the
    /// plugin mutex.
    OSStatus Render(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* timeStamp,
                    UInt32 outputBus, UInt32 frames, AudioBufferList* bufferList);
    /// Remembers this unit's handle, as the host knows it. Main thread only.
    void SetComponentInstance(ComponentInstance ci) { componentInstance = ci; }
    /// Clears every bus connection (component close). Main thread only, takes the mutex.
    void ClearConnections();

    // ---- The base's host-facing operations ----------------------------------------------

    void BeginInformHostOfParamChange(int index) override;
    void InformHostOfParamChange(int index, double normalized) override;
    void EndInformHostOfParamChange(int index) override;
    void TellHostPresetChanged() override;
    bool RendersOffline() override { return offline; }
    double GetSamplePos() override;
    double GetTempo() override;
    void GetTimeSignature(int* outNumerator, int* outDenominator) override;
    bool GetTime(TimeInfo* outTimeInfo) override;
    int GetHost() override;
    void HostResizeEditor(int width, int height) override;
    void PrepareForHost() override;
    /// Stores the latency, then tells its listeners. Any thread, called with the mutex held.
    void SetLatency(int samples) override;
    bool SendMidi(const IMidiMsg& message) override;
    /// Sizes the pull and output scratch for blocks of frames, then the base's buffers; without
    /// the memory for them the block size stays as it was.
    /// Main thread only, called with the plugin mutex held.
    void SetBlockSize(int frames) override;

    // ---- Read-only views for tests and tools --------------------------------------------

    int NInBuses() const { return static_cast<int>(inBuses.size()); }
    int NOutBuses() const { return static_cast<int>(outBuses.size()); }
    const AuBus* GetInBus(int i) const;
    const AuBus* GetOutBus(int i) const;
    const AuInputConnection* GetInputConnection(int i) const;
    int NPropertyListeners() const { return static_cast<int>(propertyListeners.size()); }
    int NRenderNotify() const { return static_cast<int>(renderNotify.size()); }
    bool IsActive() const { return active; }
    const char* GetBundleID() const { return bundleID.Get(); }
    const char* GetViewClassName() const { return viewClassName.Get(); }
    /// "NotConnected", "DirectFastProc", "DirectNoFastProc" or "RenderCallback".
    static const char* ConnectionTypeName(int type);
    /// Every channel count proposed so far passes the configurations (initialisation rule).
    bool IsConnectionLegal() const;
    /// A stream format of channels on bus of scope would pass the configurations.
    bool IsConnectionLegal(AudioUnitScope scope, int bus, int channels) const;

protected:
    void AssessInputConnections();

private:
    OSStatus Initialize();
    OSStatus Uninitialize();
    OSStatus GetParameterInfo(AudioUnitElement element, AudioUnitParameterInfo* info);
    OSStatus GetClassInfo(CFPropertyListRef* outDict);
    OSStatus SetClassInfo(CFPropertyListRef dict);
    OSStatus WriteProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           const void* data, UInt32 size);
    CFArrayRef CreateFactoryPresets();
    OSStatus MakeConnection(const AudioUnitConnection& connection);
    OSStatus SetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                             const AudioStreamBasicDescription& format);
    OSStatus PullInputs(const AudioTimeStamp* timeStamp, UInt32 frames);
    void CallPropertyListeners(AudioUnitPropertyID id, AudioUnitScope scope,
                               AudioUnitElement element);
    void CallRenderNotify(AudioUnitRenderActionFlags flags, const AudioTimeStamp* timeStamp,
                          UInt32 outputBus, UInt32 frames, AudioBufferList* bufferList);
    void PostParamEvent(AudioUnitEventType type, int index);
    AuBus* FindBus(AudioUnitScope scope, AudioUnitElement element);
    int ClumpIdFor(const char* group);
    CFStringRef UnitNameFor(const char* label);

    // Fields, in the order the binding defines them.
    FwString bundleID;
    FwString viewClassName;
    char textBuffer[32] = {};
    ComponentInstance componentInstance = nullptr;
    bool active = false;
    bool offline = false;
    double lastRenderSampleTime = -1.0;
    double tempo = 120.0;
    HostCallbackInfo hostCallbacks = {};
    FwTypedBuf<float> inScratch;
    FwTypedBuf<float> outScratch;
    std::vector<RenderNotify> renderNotify;
    std::vector<AuBus> inBuses;
    std::vector<AuBus> outBuses;
    std::vector<AuInputConnection> inBusConnections;
    std::vector<PropertyListener> propertyListeners;

    /// Set while inputs are pulled: a render that re-enters this unit through its own
    /// connections is refused instead of recursing without end.
    bool pulling = false;
    /// Custom unit names, one per distinct label, kept until the plugin is closed; parameter
    /// info hands the host a reference of its own, which it releases.
    std::vector<CFStringRef> unitNames;
};

/// The component dispatcher: open, close, and every other selector through Dispatch.
/// storage is the instance storage (the plugin) or null before open. Any thread.
ComponentResult IAudioPluginAUEntry(ComponentParameters* params, void* storage);
/// The audio component factory: an interface whose methods reach the same dispatcher, with the
/// plugin as the storage. The description is not read: a module makes one component. Null
/// without memory. Main thread only.
AudioComponentPlugInInterface* IAudioPluginAUFactory(const AudioComponentDescription* desc);
/// Opens the plugin of instance ci, as both ways into the unit open it: the plugin is created
/// and prepared for the host, and stored as the instance's storage. May throw std::bad_alloc.
/// Main thread only.
ComponentResult IAudioPluginAUOpen(ComponentInstance ci, IAudioPluginAU** outPlugin);
/// Ends a plugin opened by IAudioPluginAUOpen (null is ignored). Main thread only.
void IAudioPluginAUClose(IAudioPluginAU* plugin);
/// The Carbon view component dispatcher. Main thread only.
ComponentResult IAudioPluginAUCarbonViewEntry(ComponentParameters* params, void* storage);

/// Creates the plugin class of this component; supplied by the component module and run by the
/// open selector under the process-wide factory mutex. Main thread only.
IAudioPluginAU* CreatePlugin();
/// The process-wide recursive mutex that serialises plugin construction.
FwMutex& AuPluginFactoryMutex();
