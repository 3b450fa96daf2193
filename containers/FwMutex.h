// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>

/// A recursive mutex: the thread that holds it may enter it again, and must leave it as often.
class FwMutex
{
public:
    void Enter() { mMutex.lock(); }
    void Leave() { mMutex.unlock(); }
    bool TryEnter() { return mMutex.try_lock(); }

private:
    std::recursive_mutex mMutex;
};

/// Holds a FwMutex for the lifetime of the scope.
class FwMutexLock
{
public:
    explicit FwMutexLock(FwMutex& mutex) : mMutex(mutex) { mMutex.Enter(); }
    ~FwMutexLock() { mMutex.Leave(); }
    FwMutexLock(const FwMutexLock&) = delete;
    FwMutexLock& operator=(const FwMutexLock&) = delete;

private:
    FwMutex& mMutex;
};
