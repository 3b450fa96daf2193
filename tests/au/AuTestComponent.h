// SPDX-License-Identifier: MIT
#pragma once

#include "AuTestPlugin.h"

#include "AuHost.h"

#include <gtest/gtest.h>

#include <memory>

/// The test plugin registered in this process ('aufx' 'test' 'Trwg') the way a Mac registers a
/// bundle's component: through the binding's audio component factory.
AudioComponent AuTestComponent();

/// The same plugin registered with the binding's Component Manager entry ('aufx' 'tstE' 'Trwg'),
/// for tests of that way in.
Component AuTestEntryComponent();

/// The plugin behind an opened unit of either component.
AuTestPlugin& PluginOf(AudioUnit unit);

/// How the test program's plugin factory fails while it is set; None makes the plugin.
enum class AuCreateFault
{
    None,
    NoPlugin,
    BadAlloc,
    OtherException,
};
extern AuCreateFault gAuCreateFault;

/// A fresh unit of the test component for each test.
class AuUnitTest : public ::testing::Test
{
protected:
    void SetUp() override { unit = std::make_unique<AuInstance>(AuTestComponent()); }
    AudioUnit U() const { return unit->Unit(); }
    AuTestPlugin& Plugin() const { return PluginOf(unit->Unit()); }

    template <class T>
    OSStatus Get(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T* value,
                 UInt32 size = sizeof(T))
    {
        return AudioUnitGetProperty(U(), id, scope, element, value, &size);
    }
    template <class T>
    OSStatus Set(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                 const T& value, UInt32 size = sizeof(T))
    {
        return AudioUnitSetProperty(U(), id, scope, element, &value, size);
    }

    std::unique_ptr<AuInstance> unit;
};
