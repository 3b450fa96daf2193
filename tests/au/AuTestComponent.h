// SPDX-License-Identifier: MIT
#pragma once

#include "AuTestPlugin.h"

#include "AuHost.h"

#include <gtest/gtest.h>

#include <memory>

/// The test plugin registered as a component in this process ('aufx' 'test' 'Trwg'), its entry
/// being the binding's dispatcher.
Component AuTestComponent();

/// The plugin behind an opened unit of the test component.
AuTestPlugin& PluginOf(AudioUnit unit);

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
