// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

/// An ordered list of owned pointers: clearing, deleting an element or destroying the list
/// deletes the elements (unless asked not to).
template <class T>
class FwPtrList
{
public:
    FwPtrList() = default;
    FwPtrList(const FwPtrList&) = delete;
    FwPtrList& operator=(const FwPtrList&) = delete;
    ~FwPtrList() { Clear(); }

    int GetSize() const { return static_cast<int>(mItems.size()); }

    /// The element at i, or null when i is outside the list.
    T* Get(int i) const
    {
        return (i >= 0 && i < GetSize()) ? mItems[static_cast<size_t>(i)] : nullptr;
    }

    /// Takes ownership of item; if the list cannot grow, item is deleted and the exception
    /// propagates, so nothing leaks.
    T* Add(T* item)
    {
        std::unique_ptr<T> guard(item);
        mItems.push_back(item);
        return guard.release();
    }

    /// Inserts before position i (clamped to the list).
    T* Insert(int i, T* item)
    {
        if (i < 0)
            i = 0;
        if (i > GetSize())
            i = GetSize();
        std::unique_ptr<T> guard(item);
        mItems.insert(mItems.begin() + i, item);
        return guard.release();
    }

    void Delete(int i, bool deletePtr = true)
    {
        if (i < 0 || i >= GetSize())
            return;
        T* item = mItems[static_cast<size_t>(i)];
        mItems.erase(mItems.begin() + i);
        if (deletePtr)
            delete item;
    }

    void Clear(bool deletePtrs = true)
    {
        if (deletePtrs)
        {
            // Last to first, so that later elements may still refer to earlier ones while dying.
            for (size_t i = mItems.size(); i-- > 0;)
                delete mItems[i];
        }
        mItems.clear();
    }

    int Find(const T* item) const
    {
        for (size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i] == item)
                return static_cast<int>(i);
        return -1;
    }

private:
    std::vector<T*> mItems;
};
