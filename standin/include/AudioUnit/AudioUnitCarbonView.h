// SPDX-License-Identifier: MIT
// The legacy Carbon view component: its type and selectors.
#pragma once

#include <AudioUnit/AUComponent.h>

enum
{
    kAudioUnitCarbonViewComponentType = 0x61757677, // 'auvw'
    kAUCarbonViewSubType_Generic = 0x67656e72,     // 'genr'
};

enum
{
    kAudioUnitCarbonViewRange = 0x0300,
    kAudioUnitCarbonViewCreateSelect = 0x0301,
    kAudioUnitCarbonViewSetEventListenerSelect = 0x0302,
};
