// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginAU.h"

// The binding a plugin derives from when it is built as an Audio Unit.
using IAudioPluginBinding = IAudioPluginAU;
using IPluginInstanceInfo = IAudioPluginAU::InstanceInfo;
