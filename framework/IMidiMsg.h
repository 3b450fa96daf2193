// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// A three-byte MIDI message and its sample offset within the block.
struct IMidiMsg
{
    int offset = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};
