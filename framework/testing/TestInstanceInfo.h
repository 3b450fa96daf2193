// SPDX-License-Identifier: MIT
#pragma once

#include "HostIdentity.h"

/// What the test binding needs to stand in for a host: the interface kind the plugin believes
/// it runs under, and the text the host is identified from on first use.
struct TestInstanceInfo
{
    int api = kApiAU;
    const char* hostName = "";
};
