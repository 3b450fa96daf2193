// SPDX-License-Identifier: MIT
#include "IHelpButtonControl.h"

#include "IGraphics.h"

IHelpButtonControl::IHelpButtonControl(IAudioPlugin* plugin_, int x, int y,
                                       const IBitmapStrip& strip_, const char* documentPath)
    : IBitmapControl(plugin_, x, y, -1, strip_), path(documentPath ? documentPath : "")
{
    if (path.size() >= kMaxPath)
        path.resize(kMaxPath - 1);
}

void IHelpButtonControl::MouseDown(int x, int y, const IMouseFlags& mod)
{
    // The platform opens the file through an argument vector: the path never meets a shell.
    if (graphics && !path.empty())
        graphics->OpenAddress(path.c_str());
    IBitmapControl::MouseDown(x, y, mod);
}
