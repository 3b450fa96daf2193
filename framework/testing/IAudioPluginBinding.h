// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginTest.h"

// The binding a plugin derives from when it is built for tests and offline tools.
using IAudioPluginBinding = IAudioPluginTest;
using IPluginInstanceInfo = TestInstanceInfo;
