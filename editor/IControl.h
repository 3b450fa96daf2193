// SPDX-License-Identifier: MIT
#pragma once

#include "FwString.h"
#include "FwTypedBuf.h"
#include "IChannelBlend.h"
#include "IMouseFlags.h"
#include "IRECT.h"
#include "IText.h"

#include <cstdint>

class IAudioPlugin;
class IGraphics;
class IParam;
class ITextControl;
class RasterIBitmap;

/// One rectangular element of the editor. A control may be bound to one plugin parameter: it
/// keeps that parameter's 0..1 value, shows it and changes it on user input, informing the
/// plugin. The editor owns its controls, routes events to them and asks them to draw.
///
/// Every operation runs on the main thread, except ValueFromHost and AuxValueFromHost, which
/// run on whatever thread delivered the parameter change, with the plugin mutex held; they
/// write only the value, the default and the dirty and pending flags.
class IControl
{
public:
    /// A further parameter a control can show besides its own.
    struct AuxParam
    {
        double value = 0.0;
        int32_t paramIdx = -1;
    };

    /// The double-click window: a second click this many milliseconds or more after the
    /// previous mouse-down is an ordinary click.
    static constexpr uint64_t kDoubleClickMs = 251;

    IControl(IAudioPlugin* plugin, const IRECT& rect, int paramIdx = -1,
             const IChannelBlend& blend = IChannelBlend());
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;
    virtual ~IControl() = default;

    virtual void MouseDown(int x, int y, const IMouseFlags& mod);
    virtual void MouseUp(int /*x*/, int /*y*/, const IMouseFlags& /*mod*/) {}
    virtual void MouseDrag(int /*x*/, int /*y*/, int /*dX*/, int /*dY*/, const IMouseFlags& /*mod*/)
    {}
    /// Returns true when the click was taken as a double click.
    virtual bool MouseDoubleClick(int x, int y, const IMouseFlags& mod);
    virtual void MouseWheel(int /*x*/, int /*y*/, const IMouseFlags& /*mod*/, int /*delta*/) {}
    virtual bool KeyDown(int /*x*/, int /*y*/, int /*key*/) { return false; }
    virtual void MouseOver(int /*x*/, int /*y*/, const IMouseFlags& /*mod*/) {}
    virtual void MouseOut() {}
    /// Paints the control into the editor's paint bitmap, clipped to the area being painted.
    virtual bool Draw(IGraphics* graphics) = 0;
    /// A bitmap of the control's own, presented over the paint bitmap; none by default.
    virtual RasterIBitmap* OverlayBitmap() { return nullptr; }
    /// The plugin's value, 0..1. The first value ever pushed also becomes the default that
    /// option-click and double-click restore, and does not mark the control dirty.
    virtual void ValueFromHost(double normalized);
    /// A value the user chose (text field, menu): clamped, sent to the plugin, redrawn.
    virtual void ValueFromUser(double normalized);
    /// Text typed into a field opened without a parameter.
    virtual void TextEntered(const char* /*text*/) {}
    virtual void SetHidden(bool hide);
    /// A grayed control draws at a quarter of its opacity and ignores the mouse.
    virtual void SetGrayed(bool gray);
    virtual void SetIgnoresMouse(bool ignore) { ignoresMouse = ignore; }
    virtual bool HitTest(int x, int y) { return targetRect.Contains(x, y); }
    /// Clamps the value and marks the control dirty; when informPlugin is set, sends the value
    /// to the plugin and updates the attached value and name displays.
    virtual void MarkDirty(bool informPlugin);
    /// Ends one paint: the pending flag becomes the dirty flag, so a changed control is drawn
    /// once more on the following tick and then rests. Returns the new dirty flag.
    virtual bool FinishRedraw();
    virtual bool NeedsRedraw() { return dirty; }
    virtual void Idle() {}
    virtual void AuxValueFromHost(int slot, double normalized);

    /// Opens value entry for the parameter (menu or text field) unless it is disabled.
    void PromptForValue();

    // ---- Editor bookkeeping -------------------------------------------------------------

    /// The editor that holds the control; set when the control is added to one.
    void SetGraphics(IGraphics* g) { graphics = g; }
    IGraphics* GetGraphics() const { return graphics; }
    IAudioPlugin* GetPlugin() const { return plugin; }
    /// The bound parameter, or null.
    IParam* GetParam() const;

    int ParamIdx() const { return paramIdx; }
    const IRECT& GetRECT() const { return rect; }
    const IRECT& GetTargetRECT() const { return targetRect; }
    void SetTargetRECT(const IRECT& r) { targetRect = r; }
    double GetValue() const { return value; }
    void SetValue(double v) { value = v; }
    double GetDefaultValue() const { return defaultValue; }
    void SetClamp(double lo, double hi)
    {
        clampLo = lo;
        clampHi = hi;
    }
    const IText& GetText() const { return text; }
    IText& GetText() { return text; }
    void SetText(const IText& t) { text = t; }
    const IChannelBlend& GetBlend() const { return blend; }
    int GetTextEntryLength() const { return textEntryLength; }

    bool IsHidden() const { return hidden; }
    bool IsGrayed() const { return grayed; }
    bool IgnoresMouse() const { return ignoresMouse; }
    bool IsRedrawPending() const { return redrawPending; }
    void SetRedrawPending(bool p) { redrawPending = p; }
    bool ValueEntryDisabled() const { return disablePrompt; }
    void DisablePrompt(bool disable) { disablePrompt = disable; }
    bool DblAsSingleClick() const { return dblAsSingleClick; }
    void SetDblAsSingleClick(bool b) { dblAsSingleClick = b; }
    bool MOWhenGrayed() const { return mouseOverWhenGrayed; }
    void SetMOWhenGrayed(bool b) { mouseOverWhenGrayed = b; }

    int NAuxParams() const { return auxParams.GetSize(); }
    /// The auxiliary parameter in slot, or null.
    AuxParam* GetAuxParam(int slot)
    {
        return (slot >= 0 && slot < NAuxParams()) ? &auxParams[slot] : nullptr;
    }
    /// Slot of the auxiliary parameter with this index, or -1.
    int AuxParamIdx(int paramIdx) const;
    bool AddAuxParam(int paramIdx);

    void SetValueDisplayControl(ITextControl* c) { valueDisplay = c; }
    void SetNameDisplayControl(ITextControl* c) { nameDisplay = c; }
    void SetTooltip(const char* tip) { tooltip.Set(tip); }
    const char* GetTooltip() const { return tooltip.Get(); }

protected:
    /// Milliseconds of the editor's clock (the wall clock without an editor).
    uint64_t NowMs() const;

    int32_t textEntryLength = 8;
    IText text;
    IAudioPlugin* plugin = nullptr; // not owned
    IGraphics* graphics = nullptr;  // not owned
    IRECT rect;
    IRECT targetRect;
    int32_t paramIdx = -1;
    FwTypedBuf<AuxParam> auxParams;
    double value = 0.0;
    double defaultValue = -1.0; // below 0: no default known yet
    double clampLo = 0.0;
    double clampHi = 1.0;
    bool dirty = true;
    bool hidden = false;
    bool grayed = false;
    bool redrawPending = false;
    bool disablePrompt = true;
    bool dblAsSingleClick = false;
    bool mouseOverWhenGrayed = false;
    bool ignoresMouse = false;
    IChannelBlend blend;
    ITextControl* valueDisplay = nullptr; // not owned
    ITextControl* nameDisplay = nullptr;  // not owned
    FwString tooltip;
    uint64_t lastMouseDownMs = 0;
};
