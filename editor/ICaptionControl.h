// SPDX-License-Identifier: MIT
#pragma once

#include "ITextControl.h"

/// A value field: shows the bound parameter's value text, optionally with its unit, and opens
/// value entry on a click when value entry is enabled.
class ICaptionControl : public ITextControl
{
public:
    ICaptionControl(IAudioPlugin* plugin, const IRECT& rect, int paramIdx, const IText& style,
                    bool showParamLabel = true);

    void MouseDown(int x, int y, const IMouseFlags& mod) override;
    bool MouseDoubleClick(int x, int y, const IMouseFlags& mod) override;
    bool Draw(IGraphics* graphics) override;

    /// The text Draw shows for the parameter's current value.
    FwString CaptionText() const;

private:
    /// The caption cut to what the field can hold.
    FwString FitCaption(IGraphics* graphics, const FwString& full);

    bool showParamLabel;
};
