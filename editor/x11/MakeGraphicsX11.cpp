// SPDX-License-Identifier: MIT
// Linux builds give every plugin the X11 editor: off screen until a host opens its view.
#include "IGraphicsX11.h"
#include "MakeGraphics.h"

IGraphics* MakeGraphics(IAudioPlugin* plugin, int width, int height, int fps)
{
    return new IGraphicsX11(plugin, width, height, fps,
                            IGraphicsOffscreen::DefaultResourceFolder());
}
