// SPDX-License-Identifier: MIT
#pragma once

class IAudioPlugin;
class IGraphics;

/// Creates the editor for a plugin with the platform class this build was linked with (the
/// off-screen editor until a window binding provides another). A frame rate of 0 or less
/// means the default. Main thread only.
IGraphics* MakeGraphics(IAudioPlugin* plugin, int width, int height, int fps);
