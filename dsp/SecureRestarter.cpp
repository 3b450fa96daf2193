// SPDX-License-Identifier: MIT
#include "SecureRestarter.h"

#include "Windows.h"

// Runs once per block; when armed, the fade is applied to this block only.
void SecureRestarter::Apply(ChannelList& channels)
{
    // An empty list returns before `armed` is cleared, so the fade waits for the first non-empty
    // block.
    if (channels.empty())
        return;
    if (armed)
    {
        const int length = channels[0].GetSize();
        // The window is rebuilt only when the block length changes. For example, a 512-sample
        // block gets a 512-point Hann window, and its first 256 samples are faded.
        if (length != cachedLength)
        {
            MakeHann(length, fadeWindow);
            cachedLength = length;
        }
        const int half = length / 2;
        // Skips the fade when the window holds fewer than half the block's samples.
        if (fadeWindow.GetSize() >= half)
        {
            const double* fade = fadeWindow.Get();
            for (FwTypedBuf<double>& channel : channels)
            {
                // A channel of another length would read the window at the wrong positions, so it
                // is left as it is.
                if (channel.GetSize() != length)
                    continue;
                double* d = channel.Get();
                for (int i = 0; i < half; ++i)
                    d[i] *= fade[i];
            }
        }
    }
    // Cleared whether or not the fade ran, so no later block is faded until `Arm` is called again.
    armed = false;
}
