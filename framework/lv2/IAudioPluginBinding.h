// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginLV2.h"

// The binding a plugin derives from when it is built as an LV2 plugin.
using IAudioPluginBinding = IAudioPluginLV2;
using IPluginInstanceInfo = IAudioPluginLV2::InstanceInfo;
