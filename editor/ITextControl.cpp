// SPDX-License-Identifier: MIT
#include "ITextControl.h"

#include "IAudioPlugin.h"
#include "ICaptionControl.h"
#include "IGraphics.h"

#include <cstring>
#include <string>

namespace
{
/// Longest value text a caption shows, terminator included.
constexpr int kCaptionTextSize = 32;
} // namespace

ITextControl::ITextControl(IAudioPlugin* plugin_, const IRECT& rect_, const IText& style,
                           const char* s)
    : IControl(plugin_, rect_), str(s)
{
    text = style;
}

void ITextControl::SetTextFromPlugin(const char* s)
{
    if (std::strcmp(str.Get(), s ? s : "") == 0)
        return;
    MarkDirty(false);
    str.Set(s);
}

bool ITextControl::Draw(IGraphics* g)
{
    if (str.GetLength() > 0)
        g->DrawText(&text, str.Get(), rect);
    return true;
}

ICaptionControl::ICaptionControl(IAudioPlugin* plugin_, const IRECT& rect_, int paramIdx_,
                                 const IText& style, bool showLabel)
    : ITextControl(plugin_, rect_, style), showParamLabel(showLabel)
{
    paramIdx = paramIdx_;
}

FwString ICaptionControl::CaptionText() const
{
    const IParam* param = GetParam();
    if (!param)
        return FwString();
    char display[kCaptionTextSize];
    param->FormatForHost(param->Value(), false, display, true);
    FwString shown(display);
    // A unitless value gets no trailing space, which would push centred text off centre.
    if (showParamLabel && param->GetLabel()[0] != '\0')
    {
        shown.Append(" ");
        shown.Append(param->GetLabel());
    }
    return shown;
}

void ICaptionControl::MouseDown(int x, int y, const IMouseFlags& mod)
{
    IControl::MouseDown(x, y, mod);
    if (mod.L || mod.R)
        PromptForValue();
}

bool ICaptionControl::MouseDoubleClick(int /*x*/, int /*y*/, const IMouseFlags& /*mod*/)
{
    PromptForValue();
    return true;
}

bool ICaptionControl::Draw(IGraphics* g)
{
    str = FitCaption(g, CaptionText());
    return ITextControl::Draw(g);
}

FwString ICaptionControl::FitCaption(IGraphics* g, const FwString& full)
{
    // Text wider than the field would spill over the panel around it: drop the unit first,
    // then characters from the end, until it fits.
    auto fits = [&](const char* s) {
        IRECT r = rect;
        return !g->MeasureText(&text, s, &r) || r.W() <= rect.W();
    };
    if (fits(full.Get()))
        return full;
    const IParam* param = GetParam();
    std::string s = full.Get();
    if (showParamLabel && param)
    {
        char display[kCaptionTextSize];
        param->FormatForHost(param->Value(), false, display, true);
        s = display;
    }
    while (!s.empty() && !fits(s.c_str()))
    {
        s.pop_back();
        // Never leave half of a multi-byte character behind.
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xc0) == 0x80)
            s.pop_back();
        if (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xc0) == 0xc0)
            s.pop_back();
    }
    // "-100." would read as a different number than "-100".
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return FwString(s.c_str());
}
