// SPDX-License-Identifier: MIT
#pragma once

#include <MacTypes.h>

#include <stdexcept>
#include <string>

/// A failed host operation: what was attempted and the unit's (or the loader's) status code.
class AuHostError : public std::runtime_error
{
public:
    AuHostError(const std::string& what, OSStatus status)
        : std::runtime_error(what + " (status " + std::to_string(status) + ")"), mStatus(status)
    {}

    OSStatus Status() const { return mStatus; }

private:
    OSStatus mStatus;
};

/// Throws AuHostError(what, status) unless status is noErr.
inline void AuCheck(OSStatus status, const std::string& what)
{
    if (status != noErr)
        throw AuHostError(what, status);
}
