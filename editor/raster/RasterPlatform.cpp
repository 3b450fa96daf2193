// SPDX-License-Identifier: MIT
#include "RasterPlatform.h"

namespace
{
// Not owned; null until RasterSetPlatform installs one, and setting null again restores the
// built-in.
RasterPlatform* installed = nullptr;
}

RasterPlatform* RasterGetPlatform()
{
    return installed ? installed : RasterBuiltInPlatform();
}

void RasterSetPlatform(RasterPlatform* platform)
{
    installed = platform;
}
