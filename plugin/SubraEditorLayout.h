// SPDX-License-Identifier: MIT
#pragma once

#include "GUIHelper9.h"
#include "SubraParams.h"

/// Where the editor puts its knobs and check boxes, and which bitmaps they show: plain data that
/// the plugin's editor builds its face from and that tools/make-artwork draws the background's
/// panels around.
struct SubraEditorLayout
{
    /// The editor's fixed size in pixels.
    static constexpr int kWidth = 454;
    static constexpr int kHeight = 375;

    /// Bitmap files are named relative to the bundle's resource folder, under this prefix.
    static constexpr const char* kImageFolder = "resources/img/";

    struct Knob
    {
        const char* title;
        int param;
        int bitmapId;
        const char* file;
        int frames;
        int x;
        int y;
        int titleSize;
        bool valueEntry;
    };

    /// The six knobs in the order the editor creates them.
    static constexpr Knob kKnobs[] = {
        {"THRS.", SubraParams::kThreshold, 105, "resources/img/blue-knob-small.png", 180, 40, 88,
         GUIHelper9::kTitleSmall, true},
        {"PHANT. FREQ", SubraParams::kPhantomFreq, 106, "resources/img/blue-knob.png", 180, 122, 72,
         GUIHelper9::kTitleNormal, true},
        {"PHANT. MIX", SubraParams::kPhantomMix, 107, "resources/img/blue-knob.png", 180, 256, 72,
         GUIHelper9::kTitleNormal, true},
        {"OUT GAIN", SubraParams::kOutGain, 110, "resources/img/blue-knob-small.png", 180, 376, 251,
         GUIHelper9::kTitleSmall, true},
        // Four positions, four octaves: typing a fraction would mean nothing, so no value entry.
        {"SUB OCT.", SubraParams::kSubOrder, 108, "resources/img/blue-knob-4.png", 4, 122, 234,
         GUIHelper9::kTitleNormal, false},
        {"SUB MIX", SubraParams::kSubMix, 109, "resources/img/blue-knob.png", 180, 256, 234,
         GUIHelper9::kTitleNormal, true},
    };

    struct CheckBox
    {
        const char* title;
        int param;
        int bitmapId;
        int x;
        int y;
    };

    static constexpr const char* kCheckBoxFile = "resources/img/checkbox.png";
    static constexpr int kCheckBoxFrames = 2;
    static constexpr int kCheckBoxTitleSize = GUIHelper9::kTitleSmall;
    static constexpr CheckBox kCheckBoxes[] = {
        {"MONO OUT", SubraParams::kMonoOut, 118, 386, 186},
        {"ADAPTIVE", SubraParams::kAdaptivePhant, 120, 386, 100},
    };
};
