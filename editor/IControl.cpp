// SPDX-License-Identifier: MIT
#include "IControl.h"

#include "IAudioPlugin.h"
#include "IGraphics.h"
#include "ITextControl.h"

#include <chrono>
#include <cmath>

namespace
{
/// Value entry for a parameter without display texts opens a field of this size, centred on
/// the control.
constexpr int kEntryHalfWidth = 45;
constexpr int kEntryHalfHeight = 8;
/// Longest value text shown in an attached value display.
constexpr int kDisplayTextSize = 32;
/// A grayed control is drawn at this weight.
constexpr float kGrayedWeight = 0.25f;
} // namespace

IControl::IControl(IAudioPlugin* plugin_, const IRECT& rect_, int paramIdx_,
                   const IChannelBlend& blend_)
    : plugin(plugin_), rect(rect_), targetRect(rect_), paramIdx(paramIdx_), auxParams(64),
      blend(blend_)
{}

IParam* IControl::GetParam() const
{
    return (plugin && paramIdx >= 0) ? plugin->GetParam(paramIdx) : nullptr;
}

uint64_t IControl::NowMs() const
{
    if (graphics)
        return graphics->ClockMs();
    return IGraphics::WallClockMs();
}

void IControl::MouseDown(int /*x*/, int /*y*/, const IMouseFlags& mod)
{
    // MouseDoubleClick measures its window from this time stamp.
    lastMouseDownMs = NowMs();
    // Option-click restores the default only once the host has pushed a first value, since a
    // negative default means none is known yet. A right-click then also opens value entry.
    if (mod.A && defaultValue >= 0.0)
    {
        value = defaultValue;
        MarkDirty(true);
    }
    if (mod.R)
        PromptForValue();
}

bool IControl::MouseDoubleClick(int x, int y, const IMouseFlags& mod)
{
    const uint64_t now = NowMs();
    // A mouse-down at 1000 ms and a click at 1200 ms are 200 ms apart, under 251, so the click is
    // a double click. At 1251 ms the click falls back to MouseDown, which stamps the time again.
    const uint64_t elapsed = now - lastMouseDownMs;
    lastMouseDownMs = now;
    if (elapsed >= kDoubleClickMs)
    {
        MouseDown(x, y, mod);
        return false;
    }
    if (defaultValue >= 0.0)
    {
        value = defaultValue;
        MarkDirty(true);
    }
    return true;
}

void IControl::PromptForValue()
{
    IParam* param = GetParam();
    if (!param || disablePrompt)
        return;
    if (graphics)
    {
        // Parameters with display texts get their entry over the whole control. Others get a 90 x
        // 16 field centred on it: a rectangle 100..140 by 20..60 has its centre at 120, 40 and
        // gives 75..165 by 32..48.
        if (param->CountDisplayTexts() > 0)
        {
            graphics->PromptValueEntry(this, param, rect);
        }
        else
        {
            const int cx = static_cast<int>((rect.L + rect.R) * 0.5);
            const int cy = static_cast<int>((rect.T + rect.B) * 0.5);
            graphics->PromptValueEntry(this, param,
                                       IRECT(cx - kEntryHalfWidth, cy - kEntryHalfHeight,
                                             cx + kEntryHalfWidth, cy + kEntryHalfHeight));
        }
    }
    // The redraw is requested even when there is no editor to open the entry in.
    redrawPending = true;
}

void IControl::ValueFromHost(double normalized)
{
    // The first pushed value becomes the default and marks nothing dirty.
    if (defaultValue < 0.0)
    {
        defaultValue = value = normalized;
        return;
    }
    // An unchanged value is dropped, so repeated host updates cause no repaint.
    if (normalized == value)
        return;
    value = normalized;
    MarkDirty(false);
    // With the pending flag set, FinishRedraw keeps the control dirty for one more paint after
    // this one.
    redrawPending = true;
}

void IControl::ValueFromUser(double normalized)
{
    if (normalized == value)
        return;
    value = normalized;
    MarkDirty(true);
    redrawPending = true;
}

void IControl::SetHidden(bool hide)
{
    hidden = hide;
    redrawPending = true;
    MarkDirty(false);
}

void IControl::SetGrayed(bool gray)
{
    grayed = gray;
    blend.weight = gray ? kGrayedWeight : 1.0f;
    MarkDirty(false);
}

void IControl::MarkDirty(bool informPlugin)
{
    // A NaN (from a broken division in a subclass) is pulled to the lower clamp as well.
    if (!(value >= clampLo))
        value = clampLo;
    else
        value = std::min(value, clampHi);
    dirty = true;
    // Host-side changes pass false, so a value that came from the plugin is not sent back to it.
    if (!informPlugin || !plugin || paramIdx < 0)
        return;
    plugin->SetParameterFromGUI(paramIdx, value);
    IParam* param = GetParam();
    if (!param)
        return;
    if (valueDisplay)
    {
        char display[kDisplayTextSize];
        // The display shows the value text as the parameter formats it, then a space and the unit
        // label when that label is not empty.
        param->FormatForHost(param->Value(), false, display, true);
        FwString shown(display);
        if (param->GetLabel()[0] != '\0')
        {
            shown.Append(" ");
            shown.Append(param->GetLabel());
        }
        valueDisplay->SetTextFromPlugin(shown.Get());
    }
    if (nameDisplay)
        nameDisplay->SetTextFromPlugin(param->GetName());
}

bool IControl::FinishRedraw()
{
    dirty = redrawPending;
    redrawPending = false;
    return dirty;
}

void IControl::AuxValueFromHost(int slot, double normalized)
{
    AuxParam* aux = GetAuxParam(slot);
    // An unknown slot, or a value equal to the stored one, changes nothing.
    if (!aux || aux->value == normalized)
        return;
    aux->value = normalized;
    MarkDirty(false);
    redrawPending = true;
}

int IControl::AuxParamIdx(int idx) const
{
    // The search is linear and returns the first slot bound to the index.
    for (int i = 0; i < NAuxParams(); ++i)
        if (auxParams[i].paramIdx == idx)
            return i;
    return -1;
}

bool IControl::AddAuxParam(int idx)
{
    const int n = NAuxParams();
    // The list grows by one slot, whose value starts at 0. When the resize fails, nothing is
    // written and false is returned.
    if (!auxParams.Resize(n + 1))
        return false;
    auxParams[n] = AuxParam{0.0, idx};
    return true;
}
