// SPDX-License-Identifier: MIT
// The legacy Carbon view component: its type and selectors.
#pragma once

#include <AudioUnit/AUComponent.h>

enum
{
    kAudioUnitCarbonViewComponentType = 0x61757677, // 'auvw'
    kAUCarbonViewSubType_Generic = 0x676e7263,      // 'gnrc'
};

enum
{
    kAudioUnitCarbonViewRange = 0x0300,
    kAudioUnitCarbonViewCreateSelect = 0x0301,
    kAudioUnitCarbonViewSetEventListenerSelect = 0x0302,
};
