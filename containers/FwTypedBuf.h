// SPDX-License-Identifier: MIT
#pragma once

#include "FwHeapBuf.h"

#include <cstring>
#include <type_traits>

/// A growable array of trivially copyable values over a FwHeapBuf. Resizing keeps the first
/// values; new values are uninitialised until someone writes them. Copies are deep.
template <class T>
class FwTypedBuf
{
    static_assert(std::is_trivially_copyable<T>::value, "FwTypedBuf holds plain values");

public:
    explicit FwTypedBuf(int granularity = 4096) : mHeap(granularity) {}

    T* Get() const { return static_cast<T*>(mHeap.Get()); }

    /// Length in elements.
    int GetSize() const { return mHeap.GetSize() / static_cast<int>(sizeof(T)); }

    /// Sets the length, keeping the first values; false (and the old length) when memory
    /// cannot be had or the length is negative or too large.
    bool Resize(int n)
    {
        if (n < 0 || static_cast<long long>(n) * sizeof(T) > 0x7fffffffLL)
            return false;
        return mHeap.Resize(n * static_cast<int>(sizeof(T)));
    }

    void Zero()
    {
        if (GetSize() > 0)
            std::memset(mHeap.Get(), 0, static_cast<size_t>(mHeap.GetSize()));
    }

    /// Exchanges contents and storage with other; nothing is copied or allocated.
    void Swap(FwTypedBuf& other) noexcept { mHeap.Swap(other.mHeap); }

    T& operator[](int i) { return Get()[i]; }
    const T& operator[](int i) const { return Get()[i]; }

private:
    FwHeapBuf mHeap;
};
