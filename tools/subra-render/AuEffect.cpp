// SPDX-License-Identifier: MIT
#include "AuEffect.h"

#include "RenderError.h"

#include "AuHost.h"

#include <algorithm>
#include <cstring>

namespace
{

// Wraps one unit fixed to a channel count, rate and block size. Process lends the caller's input
// to the unit for the length of one Render call, and the unit reads it back through the callback
// Pull.
class AuEffectInstance : public EffectInstance
{
public:
    // The format and the largest slice are set before Initialize. A refusal there is reported with
    // the format text, for example "2 channels at 44100 Hz" or "1 channel at 48000 Hz".
    AuEffectInstance(AudioComponent component, int sampleRate, int channels, int maxBlock)
        : mUnit(component), mChannels(channels)
    {
        const std::string format = std::to_string(channels) +
                                   (channels == 1 ? " channel" : " channels") + " at " +
                                   std::to_string(sampleRate) + " Hz";
        try
        {
            mUnit.SetFormat(sampleRate, static_cast<UInt32>(channels),
                            static_cast<UInt32>(channels));
            mUnit.SetMaxFramesPerSlice(static_cast<UInt32>(maxBlock));
        }
        catch (const AuHostError& e)
        {
            throw RenderError::Processing("the plugin does not accept " + format + ": " + e.what());
        }
        // The callback captures this, so the instance has to stay where it is; Open keeps it
        // behind a unique_ptr for that reason.
        mUnit.SetInputProvider([this](const AudioTimeStamp&, UInt32, float* const* ch, UInt32 n,
                                      UInt32 frames) { return Pull(ch, n, frames); });
        mUnit.Initialize();
        mUnit.Reset();
    }

    int GetLatency() const override { return mLatency; }

    void Process(const float* const* inputs, float* const* outputs, int frames) override
    {
        mInputs = inputs;
        // Reset for each block, so that a Render which never calls Pull is caught below instead of
        // counting an earlier block's pull.
        mPulled = 0;
        try
        {
            mUnit.Render(outputs, static_cast<UInt32>(mChannels), static_cast<UInt32>(frames));
        }
        catch (const AuHostError& e)
        {
            throw RenderError::Processing(std::string("the plugin failed to render: ") + e.what());
        }
        // Cleared so that a pull made outside Render is filled with silence rather than reading
        // stale pointers.
        mInputs = nullptr;
        // Each Render must pull exactly the block's frames. For example, a 512-frame block pulled
        // as 256 frames is an error too.
        if (mPulled != frames)
            throw RenderError::Processing("the plugin did not pull its input");
    }

    void SetState(const std::vector<uint8_t>& state) override
    {
        try
        {
            mUnit.SetStateChunk(state);
        }
        catch (const AuHostError& e)
        {
            throw RenderError::Processing(std::string("the plugin refused the state: ") + e.what());
        }
        // Latency is read again after the state is applied, so GetLatency reports the unit as it
        // now stands.
        UpdateLatency();
    }

    std::vector<uint8_t> GetState() override { return mUnit.GetStateChunk(); }

    void SetParam(int id, double value) override
    {
        mUnit.SetParameter(static_cast<AudioUnitParameterID>(id), static_cast<float>(value));
        UpdateLatency();
    }

    /// Called once the unit is set up; the latency only depends on the sample rate.
    void UpdateLatency() { mLatency = mUnit.LatencySamples(); }

private:
    // Null channel buffers are skipped. Channels beyond mChannels, or any pull while no input is
    // lent, are zero-filled. The count of frames pulled is recorded for the check in Process.
    OSStatus Pull(float* const* channels, UInt32 n, UInt32 frames)
    {
        for (UInt32 c = 0; c < n; ++c)
        {
            if (!channels[c])
                continue;
            if (mInputs && c < static_cast<UInt32>(mChannels))
                std::memcpy(channels[c], mInputs[c], frames * sizeof(float));
            else
                std::memset(channels[c], 0, frames * sizeof(float));
        }
        mPulled = static_cast<int>(frames);
        return noErr;
    }

    AuInstance mUnit;
    int mChannels;
    int mLatency = 0;
    const float* const* mInputs = nullptr;
    int mPulled = 0;
};

// Maps the unit code to the short suffix used in the parameter table. A custom unit takes the
// plugin's own name, and any unlisted unit gets an empty string.
std::string UnitText(const AuParameterInfo& p)
{
    if (p.unit == kAudioUnitParameterUnit_CustomUnit)
        return p.unitName;
    switch (p.unit)
    {
    case kAudioUnitParameterUnit_Percent:
        return "%";
    case kAudioUnitParameterUnit_Seconds:
        return "s";
    case kAudioUnitParameterUnit_Hertz:
        return "Hz";
    case kAudioUnitParameterUnit_Decibels:
        return "dB";
    case kAudioUnitParameterUnit_Milliseconds:
        return "ms";
    default:
        return "";
    }
}

} // namespace

AuEffect::AuEffect(const std::string& bundlePath) : mPath(bundlePath)
{
    try
    {
        mBundle = AuBundle::Load(bundlePath);
    }
    catch (const std::exception& e)
    {
        throw RenderError::Processing("cannot load the plugin from '" + bundlePath +
                                      "': " + e.what());
    }
}

AuEffect::~AuEffect() = default;

std::vector<ParamInfo> AuEffect::GetParams()
{
    try
    {
        // A throwaway unit, separate from the render instances, is opened just to read the
        // parameter table and is released on return.
        AuInstance unit(mBundle->GetComponent());
        std::vector<ParamInfo> table;
        for (const AuParameterInfo& p : unit.GetAllParameterInfo())
            table.push_back({static_cast<int>(p.id), p.name, p.minValue, p.maxValue, p.defaultValue,
                             UnitText(p)});
        return table;
    }
    catch (const AuHostError& e)
    {
        throw RenderError::Processing(std::string("cannot read the plugin's parameters: ") +
                                      e.what());
    }
}

std::unique_ptr<EffectInstance> AuEffect::Open(int sampleRate, int channels, int maxBlock)
{
    try
    {
        auto instance = std::make_unique<AuEffectInstance>(mBundle->GetComponent(), sampleRate,
                                                           channels, maxBlock);
        // Reads the latency of the unit once it has been initialised and reset by the constructor.
        instance->UpdateLatency();
        return instance;
    }
    catch (const AuHostError& e)
    {
        throw RenderError::Processing(std::string("cannot set up the plugin: ") + e.what());
    }
}
