// SPDX-License-Identifier: MIT
#include "AuTestComponent.h"

#include <new>
#include <stdexcept>

// Starts as None, so CreatePlugin succeeds unless this is changed.
AuCreateFault gAuCreateFault = AuCreateFault::None;

// Depending on gAuCreateFault, returns null, throws bad_alloc or a runtime_error, or builds a
// plugin with the bundle ID and view class that the selector tests check.
IAudioPluginAU* CreatePlugin()
{
    switch (gAuCreateFault)
    {
    case AuCreateFault::NoPlugin:
        return nullptr;
    case AuCreateFault::BadAlloc:
        throw std::bad_alloc();
    case AuCreateFault::OtherException:
        throw std::runtime_error("plugin construction failed");
    case AuCreateFault::None:
        break;
    }
    IAudioPluginAU::InstanceInfo info;
    info.bundleID.Set("com.tarnwig.audiounit.test");
    info.viewClassName.Set("Subra_View");
    return new AuTestPlugin(info);
}

namespace
{

constexpr OSType kManufacturer = 0x54727767; // 'Trwg'

// Forwards every selector block to IAudioPluginAUEntry. It is the entry function given to
// RegisterComponent below.
ComponentResult TestEntry(ComponentParameters* params, Handle storage)
{
    return IAudioPluginAUEntry(params, storage);
}

} // namespace

AudioComponent AuTestComponent()
{
    // The static initializer registers the component once per process, and every call returns that
    // same component. 0x10203 is the version the tests expect back.
    static AudioComponent component = [] {
        AudioComponentDescription d{};
        d.componentType = kAudioUnitType_Effect;
        d.componentSubType = 0x74657374; // 'test'
        d.componentManufacturer = kManufacturer;
        CFStringRef name =
            CFStringCreateWithCString(nullptr, "Tarnwig: AU Test", kCFStringEncodingUTF8);
        AudioComponent c = AudioComponentRegister(&d, name, 0x10203, IAudioPluginAUFactory);
        CFRelease(name);
        return c;
    }();
    return component;
}

Component AuTestEntryComponent()
{
    static Component component = [] {
        ComponentDescription d{};
        d.componentType = kAudioUnitType_Effect;
        // This subtype differs from the factory component's, so the two registrations stay
        // distinct.
        d.componentSubType = 0x74737445; // 'tstE'
        d.componentManufacturer = kManufacturer;
        return RegisterComponent(&d, TestEntry, 0, nullptr, nullptr, nullptr);
    }();
    return component;
}

AuTestPlugin& PluginOf(AudioUnit unit)
{
    // The instance storage holds the IAudioPluginAU pointer, which is cast down to AuTestPlugin.
    // That cast only fits units opened from these components.
    return *static_cast<AuTestPlugin*>(
        reinterpret_cast<IAudioPluginAU*>(GetComponentInstanceStorage(unit)));
}
