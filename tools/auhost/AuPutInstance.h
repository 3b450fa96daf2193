// SPDX-License-Identifier: MIT
#pragma once

#include <CoreServices/CoreServices.h>

/// Stores the instance in a hand-built component parameter block whose paramSize is set: first
/// in a 64-bit process (the arguments follow it), after the arguments in a 32-bit one.
inline void AuPutInstance(ComponentParameters* cp, ComponentInstance instance)
{
#if defined(__LP64__)
    cp->params[0] = reinterpret_cast<long>(instance);
#else
    cp->params[cp->paramSize / sizeof(long)] = reinterpret_cast<long>(instance);
#endif
}
