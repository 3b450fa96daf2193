// SPDX-License-Identifier: MIT
#include "IAudioPluginTest.h"

// The base is built with instanceInfo.api as its interface kind, so the plugin behaves as if it
// runs under that host interface; the whole info is also kept, and GetHost later reads its host
// name.
IAudioPluginTest::IAudioPluginTest(TestInstanceInfo instanceInfo, int nParams,
                                   const char* channelIOString, int nPresets,
                                   const char* effectName_, const char* productName_,
                                   const char* mfrName_, int version_, int uniqueID_, int mfrID_,
                                   int latency_, bool doesMidi_, bool doesChunks_,
                                   bool isInstrument_)
    : IAudioPlugin(nParams, channelIOString, nPresets, effectName_, productName_, mfrName_,
                   version_, uniqueID_, mfrID_, latency_, doesMidi_, doesChunks_, isInstrument_,
                   instanceInfo.api),
      instance(instanceInfo)
{}

void IAudioPluginTest::Initialize()
{
    // The plugin mutex is held for the whole call, so a render on another thread cannot run
    // between the parameter pushes and the activation.
    FwMutexLock lock(mutex);
    for (int i = 0; i < NParams(); ++i)
        HandleParamChange(i);
    ActivationChanged(true);
}

void IAudioPluginTest::Uninitialize()
{
    FwMutexLock lock(mutex);
    ActivationChanged(false);
}

void IAudioPluginTest::ChangeSampleRate(double hz)
{
    FwMutexLock lock(mutex);
    SetSampleRate(hz);
    // The reset comes after the new rate is stored, so whatever HandleReset computes sees the new
    // rate.
    HandleReset();
}

void IAudioPluginTest::ChangeBlockSize(int frames)
{
    FwMutexLock lock(mutex);
    SetBlockSize(frames);
    HandleReset();
}

void IAudioPluginTest::SetConnections(int nIn, int nOut)
{
    FwMutexLock lock(mutex);
    // Every channel is disconnected first, then the first nIn are reconnected. For example, with
    // two inputs and nIn 1, channel 0 ends connected and channel 1 disconnected.
    SetInputsConnected(0, NInChannels(), false);
    SetInputsConnected(0, nIn, true);
    SetOutputsConnected(0, NOutChannels(), false);
    SetOutputsConnected(0, nOut, true);
}

void IAudioPluginTest::RenderFloat(const float* const* inputs, float* const* outputs, int frames)
{
    FwMutexLock lock(mutex);
    BindInputBuffersFromFloat(0, NInChannels(), inputs, frames);
    BindOutputBuffersToFloat(0, NOutChannels(), outputs);
    // Both branches convert their result back into the float output buffers bound on the line
    // above.
    if (IsBypassed())
        BypassToFloat(frames);
    else
        ProcessToFloat(frames);
}

void IAudioPluginTest::RenderDouble(double* const* inputs, double* const* outputs, int frames)
{
    FwMutexLock lock(mutex);
    BindInputBuffers(0, NInChannels(), inputs);
    BindOutputBuffers(0, NOutChannels(), outputs);
    // A block of zero frames, or one longer than the current block size, skips ProcessBlock
    // entirely.
    if (frames > 0 && frames <= GetBlockSize())
        ProcessBlock(inData.Get(), outData.Get(), frames);
}

void IAudioPluginTest::ClearReports()
{
    // This empties every record, so a test sees only what the plugin reports after this call.
    latencies.clear();
    paramChanges.clear();
    gestureBegins.clear();
    gestureEnds.clear();
    sentMidi.clear();
    presetChanges = 0;
}

void IAudioPluginTest::BeginInformHostOfParamChange(int index)
{
    gestureBegins.push_back(index);
}

void IAudioPluginTest::InformHostOfParamChange(int index, double normalized)
{
    paramChanges.push_back({index, normalized});
}

void IAudioPluginTest::EndInformHostOfParamChange(int index)
{
    gestureEnds.push_back(index);
}

void IAudioPluginTest::TellHostPresetChanged()
{
    ++presetChanges;
}

double IAudioPluginTest::GetSamplePos()
{
    // Negative positions are reported as 0.
    return timeInfo.samplePos > 0.0 ? timeInfo.samplePos : 0.0;
}

double IAudioPluginTest::GetTempo()
{
    return timeInfo.tempo;
}

void IAudioPluginTest::GetTimeSignature(int* outNumerator, int* outDenominator)
{
    // Either pointer may be null; only the values that have a target are written.
    if (outNumerator)
        *outNumerator = timeInfo.numerator;
    if (outDenominator)
        *outDenominator = timeInfo.denominator;
}

bool IAudioPluginTest::GetTime(TimeInfo* outTimeInfo)
{
    if (outTimeInfo)
        *outTimeInfo = timeInfo;
    // The caller's transport is always reported as available.
    return true;
}

int IAudioPluginTest::GetHost()
{
    // The host is identified once, on the first call, from the instance's host name; later calls
    // return the stored value.
    if (host == kHostUninit)
        SetHost(instance.hostName, 0);
    return host;
}

void IAudioPluginTest::HostResizeEditor(int /*width*/, int /*height*/)
{
    if (GetEditor())
        EditorWindowResized();
}

void IAudioPluginTest::PrepareForHost()
{
    // The host is identified before HostIdentified runs, so the plugin's handler already sees it.
    GetHost();
    HostIdentified();
}

void IAudioPluginTest::SetLatency(int samples)
{
    // Every reported latency is appended in call order before the base stores it.
    latencies.push_back(samples);
    IAudioPlugin::SetLatency(samples);
}

bool IAudioPluginTest::SendMidi(const IMidiMsg& message)
{
    // MIDI is captured for inspection rather than delivered, and the send always reports success.
    sentMidi.push_back(message);
    return true;
}
