// SPDX-License-Identifier: MIT
#pragma once

#include <cstring>

/// Copies src into a fixed text field of destSize bytes, truncating so that the field always
/// ends with a terminator. A null src empties the field.
inline void CopyText(char* dest, int destSize, const char* src)
{
    if (!dest || destSize <= 0)
        return;
    if (!src)
        src = "";
    size_t n = std::strlen(src);
    const size_t room = static_cast<size_t>(destSize) - 1;
    if (n > room)
        n = room;
    std::memmove(dest, src, n);
    dest[n] = '\0';
}

template <int N>
inline void CopyText(char (&dest)[N], const char* src)
{
    CopyText(dest, N, src);
}
