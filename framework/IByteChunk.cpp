// SPDX-License-Identifier: MIT
#include "IByteChunk.h"

#include <cstring>

bool IByteChunk::Resize(int size)
{
    // The old size is read first so that only the added tail is zeroed.
    const int old = Size();
    if (!mBytes.Resize(size))
        return false;
    if (size > old)
        std::memset(GetBytes() + old, 0, static_cast<size_t>(size - old));
    return true;
}

int IByteChunk::PutBytes(const void* data, int size)
{
    const int old = Size();
    // Nothing is appended for a zero or negative size, and the unchanged size is returned.
    if (size <= 0)
        return old;
    // Compared as room left below the int maximum, so old + size cannot overflow.
    if (size > 0x7fffffff - old || !mBytes.Resize(old + size))
        return -1;
    // A null data appends zeros instead of copying.
    if (data)
        std::memcpy(GetBytes() + old, data, static_cast<size_t>(size));
    else
        std::memset(GetBytes() + old, 0, static_cast<size_t>(size));
    return Size();
}

int IByteChunk::PutStr(const char* text)
{
    // A null text is written as length 0 with no bytes.
    const size_t len = text ? std::strlen(text) : 0;
    if (len > 0x7ffffff0u)
        return -1;
    const int32_t n = static_cast<int32_t>(len);
    if (Put(n) < 0)
        return -1;
    return PutBytes(text, n);
}

int IByteChunk::GetBytesAt(void* out, int size, int startPos) const
{
    // Compared as remaining bytes, so that no position arithmetic can overflow.
    if (startPos < 0 || size < 0 || startPos > Size() || size > Size() - startPos)
        return -1;
    if (size > 0)
        std::memcpy(out, GetBytes() + startPos, static_cast<size_t>(size));
    return startPos + size;
}

int IByteChunk::GetStr(char* out, int outSize, int startPos) const
{
    int32_t len = 0;
    int pos = Get(&len, startPos);
    if (pos < 0 || len < 0 || len > Size() - pos)
        return -1;
    if (len > 0 && out && outSize > 0)
    {
        // Example: a stored length of 10 with outSize 4 copies 3 bytes and a terminator, yet
        // returns pos + 10 so the next read starts after the whole string.
        const int n = len < outSize - 1 ? len : outSize - 1;
        std::memcpy(out, GetBytes() + pos, static_cast<size_t>(n));
        out[n] = '\0';
    }
    return pos + len;
}

bool IByteChunk::IsEqual(const IByteChunk& other) const
{
    // Empty buffers compare equal without passing their data pointers to memcmp.
    return Size() == other.Size() && (Size() == 0 || std::memcmp(GetBytes(), other.GetBytes(),
                                                                 static_cast<size_t>(Size())) == 0);
}
