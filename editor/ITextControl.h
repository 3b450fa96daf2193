// SPDX-License-Identifier: MIT
#pragma once

#include "FwString.h"
#include "IControl.h"

/// A line of text drawn in the control's style.
class ITextControl : public IControl
{
public:
    ITextControl(IAudioPlugin* plugin, const IRECT& rect, const IText& style, const char* str = "");

    /// Takes a new text; the control is redrawn only when the text changed.
    void SetTextFromPlugin(const char* str);
    const char* GetTextString() const { return str.Get(); }

    bool Draw(IGraphics* graphics) override;

protected:
    FwString str;
};
