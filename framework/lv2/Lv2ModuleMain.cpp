// SPDX-License-Identifier: MIT
// The module's one exported entry point.
#include "Lv2DescriptorTable.h"
#include "Lv2PluginFactory.h"

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor*
lv2_descriptor(uint32_t index)
{
    // Built on first use, from the plugin itself, and kept for the life of the module.
    static const Lv2DescriptorTable* table = new Lv2DescriptorTable(CreateLv2Plugin, Lv2UriBase());
    return table->Get(index);
}
