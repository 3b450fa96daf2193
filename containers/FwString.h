// SPDX-License-Identifier: MIT
#pragma once

#include <cstring>
#include <string>

/// A growable NUL-terminated text.
class FwString
{
public:
    FwString(const char* s = "") { Set(s); }

    const char* Get() const { return mText.c_str(); }

    /// Replaces the text; a non-negative maxLen keeps at most that many bytes. Null means empty.
    void Set(const char* s, int maxLen = -1)
    {
        if (!s)
        {
            mText.clear();
            return;
        }
        size_t n = std::strlen(s);
        if (maxLen >= 0 && n > static_cast<size_t>(maxLen))
            n = static_cast<size_t>(maxLen);
        mText.assign(s, n);
    }

    void Append(const char* s)
    {
        if (s)
            mText.append(s);
    }

    int GetLength() const { return static_cast<int>(mText.size()); }

private:
    std::string mText;
};
