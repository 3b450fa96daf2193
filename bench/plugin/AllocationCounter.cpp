// SPDX-License-Identifier: MIT
// The process's allocator entry points are replaced by counting wrappers around glibc's own.
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <new>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace
{
std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};

inline void Count()
{
    if (gCounting.load(std::memory_order_relaxed))
        gCount.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc(size_t size)
{
    Count();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t n, size_t size)
{
    Count();
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    Count();
    return __libc_realloc(p, size);
}

extern "C" void free(void* p) { __libc_free(p); }

void AllocationCounter::Start()
{
    gCount = 0;
    gCounting = true;
}

long AllocationCounter::Stop()
{
    gCounting = false;
    return gCount.load();
}
