// SPDX-License-Identifier: MIT
#pragma once

#include <MacTypes.h>

/// A four-character code from its text.
constexpr OSType FourCC(const char (&s)[5])
{
    return (OSType(static_cast<unsigned char>(s[0])) << 24) |
           (OSType(static_cast<unsigned char>(s[1])) << 16) |
           (OSType(static_cast<unsigned char>(s[2])) << 8) |
           OSType(static_cast<unsigned char>(s[3]));
}
