// SPDX-License-Identifier: MIT
// The UI module's one exported entry point. The folder of the editor's resources within the
// bundle comes from the build, which puts them there.
#include "Lv2EditorUiDescriptor.h"
#include "Lv2PluginFactory.h"

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor*
lv2ui_descriptor(uint32_t index)
{
    // Built on first use and released when the module is unloaded.
    static const Lv2EditorUiDescriptor ui(CreateLv2Plugin, Lv2UriBase(), SUBRA_LV2_RESOURCE_FOLDER);
    return index == 0 ? ui.Get() : nullptr;
}
