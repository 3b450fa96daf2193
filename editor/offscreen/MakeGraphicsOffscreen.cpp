// SPDX-License-Identifier: MIT
// Builds without a window binding give every plugin the off-screen editor.
#include "IGraphicsOffscreen.h"
#include "MakeGraphics.h"

IGraphics* MakeGraphics(IAudioPlugin* plugin, int width, int height, int fps)
{
    return new IGraphicsOffscreen(plugin, width, height, fps,
                                  IGraphicsOffscreen::DefaultResourceFolder());
}
