// SPDX-License-Identifier: MIT
#pragma once

#include "ChannelList.h"
#include "FwTypedBuf.h"

/// Fades the input in after a reset, so that the STFT does not start on a hard edge: the first
/// half of the first non-empty block after arming is multiplied by the rising half of a Hann
/// window of the block's length.
///
/// `Arm` from the plugin's reset and `Apply` from the render thread, both under the plugin
/// mutex; `Apply` allocates only when the first block after arming has a new length.
class SecureRestarter
{
public:
    SecureRestarter() = default;
    virtual ~SecureRestarter() = default;

    void Arm() { armed = true; }
    /// Fades every channel whose length equals channel 0's; an empty list leaves it armed.
    void Apply(ChannelList& channels);

private:
    bool armed = true;
    int cachedLength = -1;
    FwTypedBuf<double> fadeWindow;
};
