// SPDX-License-Identifier: MIT
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <string>

/// The text of a string object; empty for null.
inline std::string AuCfText(CFStringRef s)
{
    if (!s)
        return {};
    CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
    std::string out(static_cast<size_t>(size), '\0');
    if (!CFStringGetCString(s, &out[0], size, kCFStringEncodingUTF8))
        return {};
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

/// A new string object holding text; the caller releases it.
inline CFStringRef AuCfString(const std::string& text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

/// A copy of dict in which key holds value, or lacks key when value is null; the caller
/// releases it.
inline CFDictionaryRef AuCfDictionaryWith(CFDictionaryRef dict, const char* key, CFTypeRef value)
{
    CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, dict);
    CFStringRef k = AuCfString(key);
    if (value)
        CFDictionarySetValue(copy, k, value);
    else
        CFDictionaryRemoveValue(copy, k);
    CFRelease(k);
    return copy;
}
