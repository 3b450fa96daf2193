// SPDX-License-Identifier: MIT
// The component module's own code: the plugin factory and the exported functions: the audio
// component factory that Info.plist names, the Component Manager entry of the same unit and the
// Carbon view's entry. The plugin class, its header, the bundle identifier and the view class
// come from the build.
#include "IAudioPluginAU.h"

#include SUBRA_AU_PLUGIN_HEADER

#define SUBRA_AU_EXPORT extern "C" __attribute__((visibility("default")))

IAudioPluginAU* CreatePlugin()
{
    IAudioPluginAU::InstanceInfo info;
    info.bundleID.Set(SUBRA_AU_BUNDLE_ID);
    info.viewClassName.Set(SUBRA_AU_VIEW_CLASS);
    return new SUBRA_AU_PLUGIN_CLASS(info);
}

SUBRA_AU_EXPORT AudioComponentPlugInInterface* Subra_Factory(const AudioComponentDescription* desc)
{
    return IAudioPluginAUFactory(desc);
}

SUBRA_AU_EXPORT ComponentResult Subra_Entry(ComponentParameters* params, void* storage)
{
    return IAudioPluginAUEntry(params, storage);
}

SUBRA_AU_EXPORT ComponentResult Subra_ViewEntry(ComponentParameters* params, void* storage)
{
    return IAudioPluginAUCarbonViewEntry(params, storage);
}
