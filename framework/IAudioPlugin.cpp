// SPDX-License-Identifier: MIT
#include "IAudioPlugin.h"

#include "CopyText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

IAudioPlugin::IAudioPlugin(int nParams, const char* channelIOString, int nPresets,
                           const char* effectNameText, const char* productNameText,
                           const char* mfrNameText, int versionVal, int uniqueIDVal, int mfrIDVal,
                           int latencyVal, bool doesMidiVal, bool doesChunksVal,
                           bool isInstrumentVal, int apiVal)
    : uniqueID(uniqueIDVal), mfrID(mfrIDVal), version(versionVal), api(apiVal),
      doesChunks(doesChunksVal), isInstrument(isInstrumentVal), doesMidi(doesMidiVal),
      latency(latencyVal)
{
    // Every parameter and preset starts from its default constructor.
    for (int i = 0; i < nParams; ++i)
        params.Add(new IParam());
    for (int i = 0; i < nPresets; ++i)
        presets.Add(new IPreset());
    CopyText(effectName, effectNameText);
    CopyText(productName, productNameText);
    CopyText(mfrName, mfrNameText);

    // The maxima are taken over all parsed configurations, so the slot arrays fit the widest one.
    ParseChannelIOs(channelIOString, &channelIOs);
    int maxIn = 0;
    int maxOut = 0;
    for (int i = 0; i < channelIOs.GetSize(); ++i)
    {
        const ChannelIO* io = channelIOs.Get(i);
        if (io->nIn > maxIn)
            maxIn = io->nIn;
        if (io->nOut > maxOut)
            maxOut = io->nOut;
        if (io->nSidechain > maxSidechainChannels)
            maxSidechainChannels = io->nSidechain;
    }
    // The slot arrays are sized once: each channel keeps a pointer to its own slot.
    inData.Resize(maxIn);
    outData.Resize(maxOut);
    inData.Zero();
    outData.Zero();
    // Slot i belongs to channel i. Because the arrays are never resized after this, the src and
    // dest pointers into them stay valid.
    for (int i = 0; i < inData.GetSize(); ++i)
    {
        InChannel* ch = inChannels.Add(new InChannel());
        ch->src = &inData[i];
    }
    for (int i = 0; i < outData.GetSize(); ++i)
    {
        OutChannel* ch = outChannels.Add(new OutChannel());
        ch->dest = &outData[i];
    }
    // One delay per output channel, as long as the latency; a negative latency counts as 0.
    bypassDelay.Prepare(NOutChannels(), latency > 0 ? latency : 0);
}

void IAudioPlugin::SetLatency(int samples)
{
    latency = samples;
    // Without the memory for a longer line the bypass keeps its old delay: it plays on,
    // merely out of step with the reported latency.
    bypassDelay.Prepare(NOutChannels(), samples > 0 ? samples : 0);
}

IAudioPlugin::~IAudioPlugin()
{
    // The editor last given to AttachEditor is owned here.
    delete graphics;
}

void IAudioPlugin::HandleReset()
{
    FwMutexLock lock(mutex);
}

void IAudioPlugin::HandleParamChange(int /*index*/)
{
    FwMutexLock lock(mutex);
}

void IAudioPlugin::ActivationChanged(bool /*active*/)
{
    FwMutexLock lock(mutex);
}

// Pass-through: output i copies input i, and outputs without an input get silence. Example: 2
// inputs and 3 outputs leave the third output zeroed. memmove still works when a host hands the
// same buffer in and out.
void IAudioPlugin::ProcessBlock(double** inputs, double** outputs, int frameCount)
{
    if (!outputs || frameCount <= 0)
        return;
    const int nIn = NInChannels();
    for (int i = 0; i < NOutChannels(); ++i)
    {
        double* out = outputs[i];
        if (!out)
            continue;
        const double* in = (inputs && i < nIn) ? inputs[i] : nullptr;
        if (in)
            std::memmove(out, in, sizeof(double) * static_cast<size_t>(frameCount));
        else
            std::memset(out, 0, sizeof(double) * static_cast<size_t>(frameCount));
    }
}

void IAudioPlugin::HandleMidi(const IMidiMsg& message)
{
    SendMidi(message);
}

void IAudioPlugin::SetParameterFromGUI(int index, double normalized)
{
    FwMutexLock lock(mutex);
    IParam* param = GetParam(index);
    // An unknown index or a NaN or infinite value changes nothing, and the host is not told.
    if (!param || !std::isfinite(normalized))
        return;
    param->SetNormalized(normalized);
    InformHostOfParamChange(index, normalized);
    HandleParamChange(index);
}

void IAudioPlugin::AttachEditor(IPluginEditor* editor)
{
    if (!editor)
        return;
    FwMutexLock lock(mutex);
    // The editor receives every parameter's current value before it builds its bitmaps.
    for (int i = 0; i < NParams(); ++i)
        editor->ValueFromHost(i, GetParam(i)->GetNormalized(), true);
    editor->CreateBitmaps();
    // The base owns one editor: a replaced one would otherwise leak.
    if (graphics != editor)
        delete graphics;
    graphics = editor;
}

void IAudioPlugin::PushValuesToEditor()
{
    FwMutexLock lock(mutex);
    if (!graphics)
        return;
    for (int i = 0; i < NParams(); ++i)
        graphics->ValueFromHost(i, GetParam(i)->Value(), false);
}

void IAudioPlugin::SetBlockSize(int frames)
{
    // A repeated or negative size is ignored; zero is accepted.
    if (frames == blockSize || frames < 0)
        return;
    // When memory runs short a buffer keeps its old length; the block size then stays within
    // every buffer, so that no block can run past one.
    int fits = frames;
    // A slot that pointed at the old scratch would dangle after the resize: move it along.
    for (int i = 0; i < inChannels.GetSize(); ++i)
    {
        InChannel* ch = inChannels.Get(i);
        double* old = ch->scratch.Get();
        if (!ch->scratch.Resize(frames) && ch->scratch.GetSize() < fits)
            fits = ch->scratch.GetSize();
        ch->scratch.Zero();
        // A disconnected channel always points at its scratch; a connected one is moved only when
        // it still pointed at the old scratch, so a host buffer stays in place.
        if (!ch->connected || *ch->src == old)
            *ch->src = ch->scratch.Get();
    }
    for (int i = 0; i < outChannels.GetSize(); ++i)
    {
        OutChannel* ch = outChannels.Get(i);
        double* old = ch->scratch.Get();
        if (!ch->scratch.Resize(frames) && ch->scratch.GetSize() < fits)
            fits = ch->scratch.GetSize();
        ch->scratch.Zero();
        if (!ch->connected || *ch->dest == old)
            *ch->dest = ch->scratch.Get();
    }
    // Example: asked for 512 frames, one buffer fails to grow and stays at 256, so blockSize
    // becomes 256.
    blockSize = fits;
}

int IAudioPlugin::GetPluginVersion(bool decimal) const
{
    if (!decimal)
        return version;
    // The version packs major in the top 16 bits, then minor and revision in 8 bits each:
    // 0x00010203 gives 10203 and the text "v1.2.3".
    const int major = (version >> 16) & 0xFFFF;
    const int minor = (version >> 8) & 0xFF;
    const int revision = version & 0xFF;
    return major * 10000 + minor * 100 + revision;
}

void IAudioPlugin::GetPluginVersionText(char* out, int outSize) const
{
    if (!out || outSize <= 0)
        return;
    // snprintf cuts the text to outSize and always ends it with a terminator.
    std::snprintf(out, static_cast<size_t>(outSize), "v%d.%d.%d", (version >> 16) & 0xFFFF,
                  (version >> 8) & 0xFF, version & 0xFF);
}

double IAudioPlugin::GetSamplesPerBeat()
{
    const double tempo = GetTempo();
    // Example: 48000 Hz at 120 beats per minute gives 48000 * 60 / 120 = 24000; a tempo of zero or
    // less gives 0.
    return tempo > 0.0 ? sampleRate * 60.0 / tempo : 0.0;
}

void IAudioPlugin::ResizeEditor(int width, int height)
{
    // OnEditorResize runs before the editor resizes itself.
    if (!graphics || (width == graphics->Width() && height == graphics->Height()))
        return;
    OnEditorResize(width, height);
    graphics->Resize(width, height);
}

void IAudioPlugin::ResetOnTransportStart()
{
    TimeInfo info;
    GetTime(&info);
    // Resets only on the change from stopped to running, not on every block while the transport
    // plays.
    if (info.transportIsRunning && !transportWasRunning)
        HandleReset();
    transportWasRunning = info.transportIsRunning;
}

bool IAudioPlugin::SerializeParams(IByteChunk* chunk)
{
    if (!chunk)
        return false;
    FwMutexLock lock(mutex);
    for (int i = 0; i < NParams(); ++i)
    {
        const double v = GetParam(i)->Value();
        // A failed Put ends the write, and the chunk may keep the values written before it.
        if (chunk->Put(v) < 0)
            return false;
    }
    return true;
}

int IAudioPlugin::UnserializeParams(const IByteChunk* chunk, int startPos)
{
    FwMutexLock lock(mutex);
    int pos = startPos;
    // After the first failed read pos is negative, which ends the loop and is returned to the
    // caller.
    for (int i = 0; i < NParams() && pos >= 0; ++i)
    {
        double v = 0.0;
        const int next = chunk ? chunk->Get(&v, pos) : -1;
        if (next < 0)
            v = 0.0;
        pos = next;
        // A short chunk still sets the first missing parameter (to 0 limited to its range);
        // a NaN or infinity from a damaged chunk leaves the parameter as it was.
        GetParam(i)->SetValueClamped(v);
    }
    // The handlers run only after every value is set, even for a short chunk, so each one sees the
    // complete new state.
    for (int i = 0; i < NParams(); ++i)
        HandleParamChange(i);
    return pos;
}
