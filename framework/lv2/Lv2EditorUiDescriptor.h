// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginLV2.h"

#include <lv2/ui/ui.h>

#include <string>

/// The LV2 UI descriptor of the editor UI (Lv2EditorUiDescription.h) for one plugin class,
/// with the C entry points that create and drive Lv2EditorUi instances; no exception crosses
/// them. The UI module keeps one and hands it out from lv2ui_descriptor.
class Lv2EditorUiDescriptor
{
public:
    /// Makes a new plugin instance; may throw. Main thread only.
    using Factory = IAudioPluginLV2* (*)();

    /// resourceFolder is where the editor's resources lie, relative to the bundle.
    Lv2EditorUiDescriptor(Factory factory, std::string uriBase, std::string resourceFolder);
    Lv2EditorUiDescriptor(const Lv2EditorUiDescriptor&) = delete;
    Lv2EditorUiDescriptor& operator=(const Lv2EditorUiDescriptor&) = delete;

    const LV2UI_Descriptor* Get() const { return &entry.descriptor; }

private:
    /// A descriptor first, so that the host's descriptor pointer leads back to its owner.
    struct Entry
    {
        LV2UI_Descriptor descriptor;
        const Lv2EditorUiDescriptor* owner;
    };

    static LV2UI_Handle Instantiate(const LV2UI_Descriptor* descriptor, const char* pluginUri,
                                    const char* bundlePath, LV2UI_Write_Function write,
                                    LV2UI_Controller controller, LV2UI_Widget* widget,
                                    const LV2_Feature* const* features);

    Factory factory;
    std::string uriBase;
    std::string uri;
    std::string resourceFolder;
    Entry entry;
};
