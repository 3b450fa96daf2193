// SPDX-License-Identifier: MIT
// The editor's face: six knobs with titles and value fields, two check boxes, the version,
// the animated logo, the name plate and the help button on the background panel.
#include "Subra.h"

#include "GUIHelper9.h"
#include "IGraphics.h"
#include "IKnobMultiControl.h"
#include "SubraEditorLayout.h"
#include "SubraIdentity.h"

namespace
{
// Bitmap ids and files for the background panel and for the value field that every knob shares.
constexpr int kBackgroundId = 100;
constexpr const char* kBackgroundFile = "resources/img/background.png";
constexpr int kFieldId = 104;
constexpr const char* kFieldFile = "resources/img/textfield.png";
constexpr double kGearingBase = 1.0;

// The logo, name plate and help button all go bottom center; the help button is also given the
// manual's path.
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

    for (const SubraEditorLayout::Knob& k : SubraEditorLayout::kKnobs)
    {
        // Entries with valueEntry set go through AddKnob, which also takes the title size; the
        // others go through AddKnobFixedValue.
        IKnobMultiControl* knob =
            k.valueEntry
                ? helper.AddKnob(this, graphics, k.bitmapId, k.file, k.frames, kGearingBase, k.x,
                                 k.y + yOffset, k.param, k.title, kFieldId, kFieldFile, k.titleSize)
                : helper.AddKnobFixedValue(this, graphics, k.bitmapId, k.file, k.frames,
                                           kGearingBase, k.x, k.y + yOffset, k.param, k.title,
                                           kFieldId, kFieldFile);
        // The PHANT. FREQ knob is kept, owned by the editor, so that HandleParamChange can gray it
        // while adaptive phantom mode is on.
        if (k.param == kPhantomFreq)
            phantomFreqControl = knob;
    }
    // Every check box shares one bitmap file, frame count and title size; only the id, position,
    // parameter and title come from each entry.
    for (const SubraEditorLayout::CheckBox& c : SubraEditorLayout::kCheckBoxes)
        helper.AddCheckBox(this, graphics, c.bitmapId, SubraEditorLayout::kCheckBoxFile,
                           SubraEditorLayout::kCheckBoxFrames, c.x, c.y + yOffset, c.param, c.title,
                           SubraEditorLayout::kCheckBoxTitleSize);

    helper.AddVersionText(this, graphics, SubraIdentity::kVersion, GUIHelper9::kPlaceBottomCenter);
    helper.AddAnimatedLogo(this, graphics, kLogoId, kLogoFile, GUIHelper9::kPlaceBottomCenter);
    helper.AddNamePlate(this, graphics, kNamePlateId, kNamePlateFile,
                        GUIHelper9::kPlaceBottomCenter);
    helper.AddHelpButton(this, graphics, kHelpId, kHelpFile, kManual,
                         GUIHelper9::kPlaceBottomCenter);
    // Called once every control, text and image has been added to the helper.
    helper.AttachAll(graphics);
}
