// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <cstring>
#include <utility>

/// A growable block of raw bytes. The allocation grows in steps of the granularity so that
/// repeated small resizes do not reallocate each time. An empty buffer may hold a null pointer.
class FwHeapBuf
{
public:
    explicit FwHeapBuf(int granularity = 4096) : mGranularity(granularity > 0 ? granularity : 4096)
    {}

    FwHeapBuf(const FwHeapBuf& other) : mGranularity(other.mGranularity)
    {
        if (Resize(other.mUsed) && mUsed > 0)
            std::memcpy(mData, other.mData, static_cast<size_t>(mUsed));
    }

    FwHeapBuf(FwHeapBuf&& other) noexcept
        : mData(other.mData), mAllocated(other.mAllocated), mUsed(other.mUsed),
          mGranularity(other.mGranularity)
    {
        other.mData = nullptr;
        other.mAllocated = other.mUsed = 0;
    }

    FwHeapBuf& operator=(FwHeapBuf other) noexcept
    {
        Swap(other);
        return *this;
    }

    ~FwHeapBuf() { std::free(mData); }

    void Swap(FwHeapBuf& other) noexcept
    {
        std::swap(mData, other.mData);
        std::swap(mAllocated, other.mAllocated);
        std::swap(mUsed, other.mUsed);
        std::swap(mGranularity, other.mGranularity);
    }

    void* Get() const { return mData; }

    /// Used size in bytes.
    int GetSize() const { return mUsed; }

    int GetGranularity() const { return mGranularity; }

    /// Sets the used size, keeping the first bytes. When memory cannot be had the buffer keeps
    /// its old size and contents and the result is false. Negative sizes are refused.
    bool Resize(int newBytes)
    {
        if (newBytes < 0)
            return false;
        if (newBytes <= mAllocated)
        {
            mUsed = newBytes;
            return true;
        }
        const long long steps =
            (static_cast<long long>(newBytes) + mGranularity - 1) / mGranularity;
        const long long want = steps * mGranularity;
        if (want > 0x7fffffffLL)
            return false;
        void* grown = std::realloc(mData, static_cast<size_t>(want));
        if (!grown)
            return false;
        mData = grown;
        mAllocated = static_cast<int>(want);
        mUsed = newBytes;
        return true;
    }

private:
    void* mData = nullptr;
    int mAllocated = 0;
    int mUsed = 0;
    int mGranularity;
};
