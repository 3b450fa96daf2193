// SPDX-License-Identifier: MIT
#include "Lv2EditorUiDescription.h"

#include <lv2/ui/ui.h>

std::string Lv2EditorUiUri(const std::string& uriBase)
{
    return uriBase + ":ui";
}

Lv2UiEntry Lv2EditorUiEntry(const std::string& uriBase, const std::string& binary)
{
    Lv2UiEntry ui;
    ui.uri = Lv2EditorUiUri(uriBase);
    ui.uiClass = LV2_UI__X11UI;
    ui.binary = binary;
    // Without idle calls the window shows its first picture but never takes an event.
    ui.requiredFeatures = {LV2_UI__idleInterface};
    // The editor keeps one size: a host should not offer to resize it.
    ui.optionalFeatures = {LV2_UI__parent, LV2_UI__resize, LV2_UI__touch, LV2_UI__fixedSize};
    ui.extensionData = {LV2_UI__idleInterface, LV2_UI__showInterface};
    return ui;
}
