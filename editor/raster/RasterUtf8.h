// SPDX-License-Identifier: MIT
#pragma once

/// Reads one code point of UTF-8 text at `*p` (before `end`) and moves `*p` past it. A byte
/// that does not start a well-formed sequence (stray continuation, overlong form, surrogate,
/// beyond U+10FFFF, cut short) reads as U+FFFD and is skipped alone, so any bytes decode.
inline int RasterNextCodePoint(const unsigned char** p, const unsigned char* end)
{
    constexpr int kReplacement = 0xFFFD;
    const unsigned char* s = *p;
    const unsigned char lead = *s++;
    *p = s;
    if (lead < 0x80)
        return lead;
    int count = 0, cp = 0, min = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        count = 1, cp = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        count = 2, cp = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        count = 3, cp = lead & 0x07, min = 0x10000;
    else
        return kReplacement;
    if (end - s < count)
        return kReplacement;
    for (int i = 0; i < count; ++i)
    {
        if ((s[i] & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    *p = s + count;
    return cp;
}
