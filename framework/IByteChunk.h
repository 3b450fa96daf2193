// SPDX-License-Identifier: MIT
#pragma once

#include "FwHeapBuf.h"

#include <cstdint>
#include <type_traits>

/// A growable byte buffer with append-at-end and read-at-position operations, holding a state
/// or preset chunk. Values are stored in the machine's byte order (little-endian on the
/// supported targets). Every read checks its bounds and reports a read past the end as -1.
class IByteChunk
{
public:
    int Size() const { return mBytes.GetSize(); }
    const uint8_t* GetBytes() const { return static_cast<const uint8_t*>(mBytes.Get()); }
    uint8_t* GetBytes() { return static_cast<uint8_t*>(mBytes.Get()); }
    void Clear() { mBytes.Resize(0); }
    /// Sets the size, keeping the first bytes; new bytes are zero. False when memory is short.
    bool Resize(int size);

    /// Appends size bytes; returns the new size, or -1 when memory is short.
    int PutBytes(const void* data, int size);
    /// Appends the bytes of another chunk.
    int PutChunk(const IByteChunk& other) { return PutBytes(other.GetBytes(), other.Size()); }
    /// Appends an int32 length and the text's bytes, without terminator.
    int PutStr(const char* text);

    template <class T>
    int Put(const T& v)
    {
        static_assert(std::is_trivially_copyable<T>::value, "chunks hold plain values");
        return PutBytes(&v, static_cast<int>(sizeof(T)));
    }

    /// Copies size bytes from startPos; returns the position after them, or -1 (and nothing
    /// copied) when they run past the end or startPos is negative.
    int GetBytesAt(void* out, int size, int startPos) const;

    template <class T>
    int Get(T* out, int startPos) const
    {
        static_assert(std::is_trivially_copyable<T>::value, "chunks hold plain values");
        return GetBytesAt(out, static_cast<int>(sizeof(T)), startPos);
    }

    /// Reads an int32 length L and L bytes into out (outSize bytes with terminator, cut to fit).
    /// Returns startPos + 4 + L; out stays unchanged when L is 0. A length that is negative or
    /// runs past the end gives -1 and leaves out unchanged.
    int GetStr(char* out, int outSize, int startPos) const;

    bool IsEqual(const IByteChunk& other) const;

private:
    FwHeapBuf mBytes;
};
