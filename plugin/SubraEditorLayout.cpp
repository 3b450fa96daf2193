// SPDX-License-Identifier: MIT
// The editor's face: six knobs with titles and value fields, two check boxes, the version,
// the animated logo, the name plate and the help button on the background panel.
#include "Subra.h"

#include "GUIHelper9.h"
#include "IGraphics.h"
#include "IKnobMultiControl.h"
#include "SubraIdentity.h"

namespace
{
constexpr int kBackgroundId = 100;
constexpr const char* kBackgroundFile = "resources/img/background.png";
constexpr int kFieldId = 104;
constexpr const char* kFieldFile = "resources/img/textfield.png";
constexpr double kGearingBase = 1.0;

struct KnobSpec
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

constexpr KnobSpec kKnobs[] = {
    {"THRS.", Subra::kThreshold, 105, "resources/img/blue-knob-small.png", 180, 40, 88,
     GUIHelper9::kTitleSmall, true},
    {"PHANT. FREQ", Subra::kPhantomFreq, 106, "resources/img/blue-knob.png", 180, 122, 72,
     GUIHelper9::kTitleNormal, true},
    {"PHANT. MIX", Subra::kPhantomMix, 107, "resources/img/blue-knob.png", 180, 256, 72,
     GUIHelper9::kTitleNormal, true},
    {"OUT GAIN", Subra::kOutGain, 110, "resources/img/blue-knob-small.png", 180, 376, 251,
     GUIHelper9::kTitleSmall, true},
    // Four positions, four octaves: typing a fraction would mean nothing, so no value entry.
    {"SUB OCT.", Subra::kSubOrder, 108, "resources/img/blue-knob-4.png", 4, 122, 234,
     GUIHelper9::kTitleNormal, false},
    {"SUB MIX", Subra::kSubMix, 109, "resources/img/blue-knob.png", 180, 256, 234,
     GUIHelper9::kTitleNormal, true},
};

struct CheckBoxSpec
{
    const char* title;
    int param;
    int bitmapId;
    int x;
    int y;
};

constexpr const char* kCheckBoxFile = "resources/img/checkbox.png";
constexpr int kCheckBoxFrames = 2;
constexpr CheckBoxSpec kCheckBoxes[] = {
    {"MONO OUT", Subra::kMonoOut, 118, 386, 186},
    {"ADAPTIVE", Subra::kAdaptivePhant, 120, 386, 100},
};

constexpr int kLogoId = 103;
constexpr const char* kLogoFile = "resources/img/logo-anim.png";
constexpr int kNamePlateId = 102;
constexpr const char* kNamePlateFile = "resources/img/plugname.png";
constexpr int kHelpId = 115;
constexpr const char* kHelpFile = "resources/img/help-button.png";
constexpr const char* kManual = "manual/ZT-Subra_manual-EN.pdf";
} // namespace

void Subra::BuildEditorLayout(IGraphics* graphics, int yOffset)
{
    GUIHelper9 helper;
    graphics->SetBackground(kBackgroundId, kBackgroundFile);

    for (const KnobSpec& k : kKnobs)
    {
        IKnobMultiControl* knob =
            k.valueEntry
                ? helper.AddKnob(this, graphics, k.bitmapId, k.file, k.frames, kGearingBase, k.x,
                                 k.y + yOffset, k.param, k.title, kFieldId, kFieldFile, k.titleSize)
                : helper.AddKnobFixedValue(this, graphics, k.bitmapId, k.file, k.frames,
                                           kGearingBase, k.x, k.y + yOffset, k.param, k.title,
                                           kFieldId, kFieldFile);
        if (k.param == kPhantomFreq)
            phantomFreqControl = knob;
    }
    for (const CheckBoxSpec& c : kCheckBoxes)
        helper.AddCheckBox(this, graphics, c.bitmapId, kCheckBoxFile, kCheckBoxFrames, c.x,
                           c.y + yOffset, c.param, c.title, GUIHelper9::kTitleSmall);

    helper.AddVersionText(this, graphics, SubraIdentity::kVersion, GUIHelper9::kPlaceBottomCenter);
    helper.AddAnimatedLogo(this, graphics, kLogoId, kLogoFile, GUIHelper9::kPlaceBottomCenter);
    helper.AddNamePlate(this, graphics, kNamePlateId, kNamePlateFile,
                        GUIHelper9::kPlaceBottomCenter);
    helper.AddHelpButton(this, graphics, kHelpId, kHelpFile, kManual,
                         GUIHelper9::kPlaceBottomCenter);
    helper.AttachAll(graphics);
}
