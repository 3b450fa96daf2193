// SPDX-License-Identifier: MIT
// Plain records the host library hands out: parameter descriptions, saved state, recorded events
// and the transport the host reports to the unit.
#pragma once

#include <AudioUnit/AudioUnit.h>

#include <cstdint>
#include <string>
#include <vector>

/// One parameter as the unit describes it (ParameterInfo and ParameterValueStrings).
struct AuParameterInfo
{
    AudioUnitParameterID id = 0;
    std::string name;
    /// The custom unit's name, empty unless unit is kAudioUnitParameterUnit_CustomUnit.
    std::string unitName;
    AudioUnitParameterUnit unit = kAudioUnitParameterUnit_Generic;
    float minValue = 0;
    float maxValue = 0;
    float defaultValue = 0;
    UInt32 flags = 0;
    UInt32 clumpID = 0;
    /// Texts of the values 0, 1, ... for indexed parameters that have them, else empty.
    std::vector<std::string> valueStrings;
};

/// The unit's class-info state, as its dictionary holds it.
struct AuClassInfo
{
    SInt32 version = 0;
    OSType type = 0;
    OSType subtype = 0;
    OSType manufacturer = 0;
    std::string name;
    bool hasData = false;
    /// The unit's state chunk (for this plugin, the parameter values as 8-byte doubles).
    std::vector<uint8_t> data;
};

/// Something the unit told the host: a property change or a parameter event.
struct AuEvent
{
    enum class Kind
    {
        Property,
        ParameterValue,
        BeginGesture,
        EndGesture,
    };
    Kind kind = Kind::Property;
    /// Property ID for Kind::Property, else the parameter ID.
    UInt32 id = 0;
    AudioUnitScope scope = 0;
    AudioUnitElement element = 0;
    /// The parameter's value read back when the event arrived (value changes only).
    float value = 0;
};

/// The transport and musical position that the host callbacks report.
struct AuTransport
{
    double tempo = 120.0;
    double beat = 0.0;
    bool playing = false;
    bool transportChanged = false;
    double samplePosition = 0.0;
    bool cycling = false;
    double cycleStartBeat = 0.0;
    double cycleEndBeat = 0.0;
    float numerator = 4.0f;
    UInt32 denominator = 4;
    double measureDownBeat = 0.0;
    UInt32 samplesToNextBeat = 0;
};
