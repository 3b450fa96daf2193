// SPDX-License-Identifier: MIT
// The process's allocator entry points are replaced by counting wrappers around glibc's own.
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <malloc.h>
#include <new>

// glibc's own allocators are called directly, so the wrappers below never call back into
// themselves.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace
{
// gCounting gates only the count. Live bytes are tracked all the time, so LiveBytes differences
// work without Start.
std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};
std::atomic<long> gLiveBytes{0};

inline void Count()
{
    if (gCounting.load(std::memory_order_relaxed))
        gCount.fetch_add(1, std::memory_order_relaxed);
}

inline void* Held(void* p)
{
    if (p)
        gLiveBytes.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

inline void Released(void* p)
{
    if (p)
        gLiveBytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc(size_t size)
{
    Count();
    return Held(__libc_malloc(size));
}

extern "C" void* calloc(size_t n, size_t size)
{
    Count();
    return Held(__libc_calloc(n, size));
}

extern "C" void* realloc(void* p, size_t size)
{
    Count();
    // The old block's bytes leave only when the move succeeds (a failed realloc keeps it).
    const long before = p ? static_cast<long>(malloc_usable_size(p)) : 0;
    void* moved = __libc_realloc(p, size);
    // glibc's realloc(p, 0) frees p and returns null, so the old bytes leave in that case as well.
    if (moved || size == 0)
        gLiveBytes.fetch_sub(before, std::memory_order_relaxed);
    return Held(moved);
}

// free adjusts only the byte total; releases are not counted as allocations.
extern "C" void free(void* p)
{
    Released(p);
    __libc_free(p);
}

void AllocationCounter::Start()
{
    // The count is reset before counting is switched on, so Stop returns only the allocations made
    // since this Start.
    gCount = 0;
    gCounting = true;
}

long AllocationCounter::Stop()
{
    gCounting = false;
    return gCount.load();
}

long AllocationCounter::LiveBytes()
{
    return gLiveBytes.load();
}
