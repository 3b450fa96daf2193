// SPDX-License-Identifier: MIT
#pragma once

#include "CopyText.h"
#include "IByteChunk.h"

/// One preset: a name and the state chunk it restores.
struct IPreset
{
    static constexpr int kNameSize = 256;

    IPreset() { CopyText(name, "empty"); }

    bool initialized = false;
    char name[kNameSize];
    /// The preset's state exactly as WriteState writes it.
    IByteChunk chunk;
};
