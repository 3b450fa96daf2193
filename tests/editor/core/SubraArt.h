// SPDX-License-Identifier: MIT
#pragma once

#include "ArtFolder.h"
#include "IGraphicsOffscreen.h"
#include "Subra.h"

/// Generated stand-ins for ZT Subra's artwork, with the sizes the layout computes its
/// rectangles from.
namespace subra_art
{
constexpr int kKnob = 64;
constexpr int kSmallKnob = 48;
constexpr int kFieldW = 70;
constexpr int kFieldH = 16;
constexpr int kBox = 22;

/// Writes every bitmap the plugin's editor loads into `art` and makes it the editors' folder.
inline void WriteSubraArt(const ArtFolder& art)
{
    art.WriteSolid("background.png", Subra::kEditorWidth, Subra::kEditorHeight,
                   RasterRGBA(220, 220, 215, 255));
    art.WriteStrip("blue-knob.png", kKnob, kKnob, 180);
    art.WriteStrip("blue-knob-small.png", kSmallKnob, kSmallKnob, 180);
    art.WriteStrip("blue-knob-4.png", kKnob, kKnob, 4);
    art.WriteStrip("textfield.png", kFieldW, kFieldH, 1);
    art.WriteStrip("checkbox.png", kBox, kBox, 2);
    art.WriteStrip("logo-anim.png", 40, 30, 31);
    art.WriteStrip("plugname.png", 110, 26, 1);
    art.WriteStrip("help-button.png", 24, 24, 1);
    IGraphicsOffscreen::SetDefaultResourceFolder(art.Path());
}

/// The control of type C bound to a parameter, or null.
template <class C>
C* ControlFor(const IGraphics* editor, int param)
{
    for (int i = 0; i < editor->NControls(); ++i)
        if (auto* c = dynamic_cast<C*>(editor->GetControl(i)))
            if (c->ParamIdx() == param)
                return c;
    return nullptr;
}
} // namespace subra_art
