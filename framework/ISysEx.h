// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// A system-exclusive message: its sample offset and bytes, which the caller keeps alive.
struct ISysEx
{
    int offset = 0;
    const uint8_t* data = nullptr;
    int size = 0;
};
