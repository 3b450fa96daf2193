// SPDX-License-Identifier: MIT
#include "Subra.h"

#include "Conversions.h"
#include "Fft.h"
#include "FftProcessObj16.h"
#include "IControl.h"
#include "IGraphics.h"
#include "MakeGraphics.h"
#include "ParamSmoother.h"
#include "SubraBufferSize.h"
#include "SubraIdentity.h"
#include "SubraProcess2.h"

#include <cmath>
#include <memory>

namespace
{
// What the plugin offers a host besides its identity.
constexpr const char* kChannelIOString = "1-1-0 2-2-0";
constexpr int kNumPresets = 1;
constexpr int kInitialLatency = 2048;

// STFT geometry: four frames overlap in every buffer length, no zero padding.
constexpr int kOverlap = 4;
constexpr int kOversampling = 1;

// The tracker ignores partials below this level until the host sets the threshold.
constexpr double kInitialThresholdDb = -100.0;

// Output-gain smoother: snaps below 1e-10, time constant 1 / (1 - 0.999) = 1000 samples.
constexpr int kGainPrecisionExponent = 10;
constexpr double kGainCoefficient = 0.999;

/// 0 asks the editor for its default frame rate.
constexpr int kEditorFrameRate = 0;
constexpr int kLayoutYOffset = 0;
} // namespace

Subra::Subra(IPluginInstanceInfo instanceInfo)
    : IAudioPluginBinding(
          instanceInfo, kNumParams, kChannelIOString, kNumPresets, SubraIdentity::kEffectName,
          SubraIdentity::kProductName, SubraIdentity::kMakerName, SubraIdentity::kVersionNumber,
          SubraIdentity::kUniqueID, SubraIdentity::kMakerID, kInitialLatency, false, false, false)
{
    FftInit();
    inBufs.reserve(2);
    scBufs.reserve(2);
    outBufs.reserve(2);
    spareBufs.reserve(6);
    try
    {
        // The editor is built before any window exists; the base owns it once attached.
        std::unique_ptr<IGraphics> graphics(
            MakeGraphics(this, kEditorWidth, kEditorHeight, kEditorFrameRate));
        graphics->SetStrictRedraw(false);
        graphics->HandleMouseOver(true);
        DeclareParams();
        BuildEditorLayout(graphics.get(), kLayoutYOffset);
        BuildProcessingGraph();
        AttachEditor(graphics.release());
        StoreDefaultPreset("-", 1);
        SetDefaultChannelLabels();
    }
    catch (...)
    {
        DestroyOwned();
        throw;
    }
}

Subra::~Subra()
{
    DestroyOwned();
}

void Subra::DestroyOwned()
{
    delete fftObj;
    fftObj = nullptr;
    for (SubraProcess2*& obj : processObjs)
    {
        delete obj;
        obj = nullptr;
    }
    delete outGainSmoother;
    outGainSmoother = nullptr;
}

void Subra::DeclareParams()
{
    DefineAll(*this);
    outGainSmoother = new ParamSmoother(kGainPrecisionExponent, 0.0, kGainCoefficient);
}

StftGeometry Subra::EngineGeometry() const
{
    const double rate = GetSampleRate();
    return {SubraBufferSize(rate), kOverlap, kOversampling, rate};
}

void Subra::BuildProcessingGraph()
{
    const StftGeometry geometry = EngineGeometry();
    std::vector<ProcessObj*> objs;
    for (SubraProcess2*& obj : processObjs)
    {
        obj = new SubraProcess2(geometry);
        obj->SetThresholdDb(kInitialThresholdDb);
        objs.push_back(obj);
    }
    SubraProcess2::PairChannels(*processObjs[0], *processObjs[1]);
    fftObj = new FftProcessObj16(objs, 2, 0, geometry);

    // The engine's own path is a pass-through: the channel engines add to the windowed
    // frame, so the inverse transform is never needed.
    fftObj->SetSkipInverse(-1, true);
    fftObj->SetAnalysisWindow(-1, kWindowHann);
    fftObj->SetSynthesisWindow(-1, kWindowHann);
    fftObj->SetKeepEnergy(-1, false);
    fftObj->SetMaxBlockSize(GetBlockSize());
    ReportEngineLatency();
}

void Subra::SetBlockSize(int frames)
{
    IAudioPluginBinding::SetBlockSize(frames);
    FwMutexLock lock(GetMutex());
    if (fftObj)
        fftObj->SetMaxBlockSize(GetBlockSize());
}

void Subra::ReportEngineLatency()
{
    SetLatency(fftObj->LatencyFor(GetBlockSize()));
}

void Subra::HandleReset()
{
    FwMutexLock lock(GetMutex());
    restarter.Arm();

    // The engine resets the channel engines too.
    if (fftObj)
    {
        fftObj->Configure(EngineGeometry());
        ReportEngineLatency();
    }
}

void Subra::HandleParamChange(int index)
{
    FwMutexLock lock(GetMutex());
    const IParam* param = GetParam(index);
    if (!param)
        return;
    const double value = param->Value();

    auto forEachEngine = [this](auto&& apply) {
        for (SubraProcess2* obj : processObjs)
            if (obj)
                apply(*obj);
    };

    bool updateEditor = true;
    switch (index)
    {
    case kThreshold:
        forEachEngine([value](SubraProcess2& e) { e.SetThresholdDb(value); });
        break;
    case kPhantomFreq:
        forEachEngine([value](SubraProcess2& e) { e.SetPhantomFreq(value); });
        break;
    case kPhantomMix:
        forEachEngine([value](SubraProcess2& e) { e.SetPhantomMix(value / 100.0); });
        break;
    case kSubOrder:
        forEachEngine([value](SubraProcess2& e) { e.SetSubOrder(static_cast<int>(value)); });
        break;
    case kSubMix:
        forEachEngine([value](SubraProcess2& e) { e.SetSubMix(value / 100.0); });
        break;
    case kOutGain:
        if (outGainSmoother)
            outGainSmoother->SetTarget(DbToAmp(value));
        break;
    case kMonoOut:
        // Applied at the start of the next block, never under the render path's feet.
        monoOut = static_cast<int>(value) == 1;
        monoOutChanged = true;
        updateEditor = false;
        break;
    case kAdaptivePhant:
        adaptivePhantom = static_cast<int>(value) == 1;
        forEachEngine([this](SubraProcess2& e) { e.SetAdaptivePhantom(adaptivePhantom); });
        // The engines choose the phantom frequency themselves: the knob would mislead.
        if (phantomFreqControl)
            phantomFreqControl->SetGrayed(adaptivePhantom);
        updateEditor = false;
        break;
    default:
        return;
    }

    if (updateEditor && GetEditor())
        GetEditor()->ValueFromHost(index, value, false);
}

void Subra::OnEditorResize(int /*width*/, int /*height*/) {}

bool Subra::SupportsSampleRate(double hz) const
{
    return SubraSupportsSampleRate(hz);
}

const SubraProcess2* Subra::GetProcessObj(int channel) const
{
    return (channel == 0 || channel == 1) ? processObjs[channel] : nullptr;
}
