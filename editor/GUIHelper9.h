// SPDX-License-Identifier: MIT
#pragma once

#include "IColor.h"
#include "IText.h"

#include <vector>

class IAudioPlugin;
class IBitmapControlAnim2;
class IControl;
class IGraphics;
class IHelpButtonControl;
class IKnobMultiControl;
class IToggleButtonControl;
struct IBitmapStrip;

/// Builds composite widgets (a knob with its title and value field, a check box with its
/// title, the version text, logo, name plate and help button) and hands them to the editor in
/// a fixed stacking order. It does not own the controls: once attached, the editor does.
///
/// Main thread only; used once, while the plugin builds its editor.
class GUIHelper9
{
public:
    enum ETitleSize
    {
        kTitleNormal = 0,
        kTitleSmall = 1,
        kTitleTiny = 2,
        kTitleLarge = 3
    };
    /// Where the version text, logo, name plate and help button go.
    enum EPlacement
    {
        kPlaceTop = 0,
        kPlaceBottomCenter = 1,
        kPlaceBottomLeft = 2,
        kPlaceBottomRight = 3
    };

    GUIHelper9() = default;
    GUIHelper9(const GUIHelper9&) = delete;
    GUIHelper9& operator=(const GUIHelper9&) = delete;
    /// Deletes the controls that were never attached (a layout left by an exception).
    virtual ~GUIHelper9();

    /// A knob from a strip of `frames` positions at (x, y), its title above and its value
    /// field (a bitmap with the value text on it) below; value entry opens on a click.
    IKnobMultiControl* AddKnob(IAudioPlugin* plugin, IGraphics* graphics, int knobId,
                               const char* knobFile, int frames, double gearingBase, int x, int y,
                               int paramIdx, const char* title, int fieldId, const char* fieldFile,
                               int titleSize);
    /// The same with a normal title and a value field that opens no value entry.
    IKnobMultiControl* AddKnobFixedValue(IAudioPlugin* plugin, IGraphics* graphics, int knobId,
                                         const char* knobFile, int frames, double gearingBase,
                                         int x, int y, int paramIdx, const char* title, int fieldId,
                                         const char* fieldFile);
    /// A two-frame check box at (x, y) with its title above.
    IToggleButtonControl* AddCheckBox(IAudioPlugin* plugin, IGraphics* graphics, int id,
                                      const char* file, int frames, int x, int y, int paramIdx,
                                      const char* title, int titleSize);
    /// "v" and the version.
    IControl* AddVersionText(IAudioPlugin* plugin, IGraphics* graphics, const char* version,
                             int placement);
    IBitmapControlAnim2* AddAnimatedLogo(IAudioPlugin* plugin, IGraphics* graphics, int id,
                                         const char* file, int placement);
    IControl* AddNamePlate(IAudioPlugin* plugin, IGraphics* graphics, int id, const char* file,
                           int placement);
    /// A button opening the document of that name in the bundle's resource folder.
    IHelpButtonControl* AddHelpButton(IAudioPlugin* plugin, IGraphics* graphics, int id,
                                      const char* file, const char* documentPath, int placement);
    /// Adds every collected control to the editor: bitmaps, widgets, texts, then buttons, each
    /// list in creation order. The lists are emptied.
    void AttachAll(IGraphics* graphics);

    /// The title style for a title size (normal for unknown sizes).
    IText TitleStyle(int titleSize) const;

private:
    IKnobMultiControl* BuildKnob(IAudioPlugin* plugin, IGraphics* graphics, int knobId,
                                 const char* knobFile, int frames, double gearingBase, int x, int y,
                                 int paramIdx, const char* title, int fieldId,
                                 const char* fieldFile, int titleSize, bool valueEntry);
    void AddTitle(IAudioPlugin* plugin, IGraphics* graphics, const IBitmapStrip& strip,
                  const char* title, int x, int y, int titleSize);

    IColor titleColor{255, 110, 110, 110};
    IColor secondTextColor{255, 100, 100, 161};
    IColor versionColor{255, 110, 110, 110};
    IColor lightColor{255, 248, 248, 248};
    IColor darkColor{255, 42, 42, 42};

    // Not owned: the editor takes the controls in AttachAll.
    std::vector<IControl*> bitmaps;
    std::vector<IControl*> widgets;
    std::vector<IControl*> texts;
    std::vector<IControl*> graphs;
    std::vector<IControl*> meters;
    std::vector<IControl*> buttons;
};
