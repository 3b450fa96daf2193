// SPDX-License-Identifier: MIT
#include "AuTestComponent.h"

IAudioPluginAU* CreatePlugin()
{
    IAudioPluginAU::InstanceInfo info;
    info.bundleID.Set("com.tarnwig.audiounit.test");
    info.viewClassName.Set("Subra_View");
    return new AuTestPlugin(info);
}

namespace
{

ComponentResult TestEntry(ComponentParameters* params, Handle storage)
{
    return IAudioPluginAUEntry(params, storage);
}

} // namespace

Component AuTestComponent()
{
    static Component component = [] {
        ComponentDescription d{};
        d.componentType = kAudioUnitType_Effect;
        d.componentSubType = 0x74657374;      // 'test'
        d.componentManufacturer = 0x54727767; // 'Trwg'
        return RegisterComponent(&d, TestEntry, 0, nullptr, nullptr, nullptr);
    }();
    return component;
}

AuTestPlugin& PluginOf(AudioUnit unit)
{
    return *static_cast<AuTestPlugin*>(
        reinterpret_cast<IAudioPluginAU*>(GetComponentInstanceStorage(unit)));
}
