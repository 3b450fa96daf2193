// SPDX-License-Identifier: MIT
// The plugin class, its header and the bundle's URI prefix come from the build, so the module
// and the Turtle generator construct the same plugin.
#include "Lv2PluginFactory.h"

#include SUBRA_LV2_PLUGIN_HEADER

IAudioPluginLV2* CreateLv2Plugin()
{
    return new SUBRA_LV2_PLUGIN_CLASS(IAudioPluginLV2::InstanceInfo{});
}

const char* Lv2UriBase()
{
    return SUBRA_LV2_URI_BASE;
}
