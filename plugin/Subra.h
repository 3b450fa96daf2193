// SPDX-License-Identifier: MIT
#pragma once

#include "ChannelList.h"
#include "IAudioPluginBinding.h"
#include "SecureRestarter.h"
#include "StftGeometry.h"
#include "SubraEditorLayout.h"
#include "SubraParams.h"

class FftProcessObj16;
class IControl;
class IGraphics;
class ParamSmoother;
class SubraProcess2;

/// ZT Subra: the bass-enhancement effect. It declares the eight parameters (indices and table
/// in SubraParams, inherited so that `Subra::kPhantomMix` names them), owns the STFT
/// engine with one phantom and sub-octave engine per channel, forwards parameter changes to
/// them and runs the block path (fade-in after a reset, mono fold, smoothed output gain).
///
/// The binding it derives from is chosen when the target is built: the Audio Unit binding for
/// the shipped component, the test binding for tests and offline tools.
class Subra : public IAudioPluginBinding, public SubraParams
{
public:
    /// The editor's fixed size in pixels.
    static constexpr int kEditorWidth = SubraEditorLayout::kWidth;
    static constexpr int kEditorHeight = SubraEditorLayout::kHeight;

    /// Main thread only (the binding's factory constructs plugins under its own mutex).
    explicit Subra(IPluginInstanceInfo instanceInfo);
    ~Subra() override;

    /// Arms the fade-in and asks the STFT engine to reset with the geometry of the current
    /// sample rate; the engine resets the channel engines (no other reset path exists). Takes
    /// the plugin mutex. Main thread after a change of sample rate or block size; audio thread,
    /// from the block path, on a transport start and after a MonoOut change, where the geometry
    /// is unchanged and nothing is allocated.
    void HandleReset() override;
    /// Forwards one parameter to both channel engines or to the output-gain smoother.
    /// Any thread, takes the plugin mutex.
    void HandleParamChange(int index) override;
    /// The block path. Audio thread, called with the plugin mutex held; allocates only when a
    /// block is longer than any before it.
    void ProcessBlock(double** inputs, double** outputs, int frameCount) override;
    /// Takes the new block size and sizes the transform's FIFOs for it. Main thread, as the
    /// binding's own.
    void SetBlockSize(int frames) override;
    /// Rates whose buffer length the transform can take. Any thread.
    bool SupportsSampleRate(double hz) const override;
    /// The plugin ignores editor size changes. Main thread only.
    void OnEditorResize(int width, int height) override;

    // Read-only views for tests and tools.
    const SubraProcess2* GetProcessObj(int channel) const;
    const FftProcessObj16* GetFftObj() const { return fftObj; }
    const ParamSmoother* GetOutGainSmoother() const { return outGainSmoother; }
    bool IsMonoOut() const { return monoOut; }
    bool IsAdaptivePhantom() const { return adaptivePhantom; }
    /// The editor's PHANT. FREQ knob, grayed while adaptive mode is on; null without editor.
    const IControl* GetPhantomFreqControl() const { return phantomFreqControl; }

private:
    void DeclareParams();
    /// The engine's geometry at the current sample rate.
    StftGeometry EngineGeometry() const;
    void BuildProcessingGraph();
    /// Adds the editor's controls; every y is moved down by yOffset.
    void BuildEditorLayout(IGraphics* graphics, int yOffset);
    void ReportEngineLatency();
    void DestroyOwned();
    void CollectChannelBuffers(double** inputs, double** outputs, int frameCount);
    void CopyToHostOutputs(double** outputs, int frameCount);

    // Owning pointers, kept raw because destruction order matters: the engine first (it holds
    // the channel processors without owning them), then the processors, then the smoother.
    FftProcessObj16* fftObj = nullptr;
    SubraProcess2* processObjs[2] = {nullptr, nullptr};
    ParamSmoother* outGainSmoother = nullptr;
    bool monoOut = false;
    bool monoOutChanged = false;
    SecureRestarter restarter;
    bool adaptivePhantom = false;
    IControl* phantomFreqControl = nullptr; // owned by the editor

    // The block's channel lists. They keep their storage from block to block so that, once
    // the largest block has been seen, rendering does not allocate; channels dropped in mono
    // mode wait in the spare lists.
    ChannelList inBufs, scBufs, outBufs;
    ChannelList spareBufs;
};
