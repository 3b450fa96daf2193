// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginLV2.h"

/// Makes one instance of the plugin class the module is built for; may throw.
/// Main thread only. Defined once per bundle by Lv2PluginFactory.cpp, compiled with the
/// plugin's class and header.
IAudioPluginLV2* CreateLv2Plugin();

/// URI prefix of the bundle's plugins, as the build names it.
const char* Lv2UriBase();
