// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// Builds the process-wide transform tables (twiddles and the bin permutation) once. Safe to
/// call from any thread and any number of times; later calls return at once. `Fft` and
/// `FftPermIndex` build the tables themselves if nobody has yet.
/// Any thread; the first call allocates.
void FftInit();

/// In-place split-radix transform of n interleaved complex doubles (re, im, re, im, ...), n a
/// power of two from 2 to 32768; any other n (or a null pointer) leaves the data untouched.
/// Forward: X[k] = sum_j x[j] e^(-2 pi i jk/n); inverse: the same with e^(+...). Neither
/// direction scales. The forward output and the inverse input are in scrambled order: bin k
/// sits at position FftPermIndex(n, k). The forward input and the inverse output are natural.
/// Any thread, no allocation.
void Fft(double* data, int n, bool inverse);

/// The forward `Fft` as far as bins 0 ... bins - 1: those hold exactly what the whole transform
/// gives them (at their scrambled positions), every other position holds unspecified values.
/// Parts of the transform that reach none of those bins are left out. The same sizes as `Fft`.
/// Any thread, no allocation.
void FftLowBins(double* data, int n, int bins);

/// Position of natural bin k (0 <= k < n) in the scrambled order of an n-point `Fft`. For a
/// size or bin outside the transform's range the result is k itself, so that callers indexing
/// with it stay within their own buffer.
/// Any thread, no allocation.
int FftPermIndex(int n, int k);

/// The whole permutation run of size n: entry k is `FftPermIndex(n, k)`. Null for a size
/// outside the transform's range. For loops over every bin of a transform.
/// Any thread, no allocation.
const std::uint32_t* FftPermRun(int n);
