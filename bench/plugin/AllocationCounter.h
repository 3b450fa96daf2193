// SPDX-License-Identifier: MIT
#pragma once

/// Counts the heap allocations (malloc, calloc, realloc growing a block, operator new) that
/// the program makes while counting is switched on, and keeps the bytes the heap holds for the
/// program at all times. Benchmarks only.
namespace AllocationCounter
{
void Start();
/// Stops counting and returns the number of allocations since Start.
long Stop();
/// Bytes of heap blocks held right now (their usable sizes, so allocator rounding included).
long LiveBytes();
} // namespace AllocationCounter
