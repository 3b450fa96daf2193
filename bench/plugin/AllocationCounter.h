// SPDX-License-Identifier: MIT
#pragma once

/// Counts the heap allocations (malloc, calloc, realloc growing a block, operator new) that
/// the program makes while counting is switched on. Benchmarks only.
namespace AllocationCounter
{
void Start();
/// Stops counting and returns the number of allocations since Start.
long Stop();
} // namespace AllocationCounter
