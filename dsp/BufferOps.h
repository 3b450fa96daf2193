// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"

// Small operations on sample buffers (real: n doubles; complex: n interleaved re/im pairs).
// Every operation accepts an empty buffer, reuses the buffer's storage and only grows it.
// When a buffer cannot grow, an operation works on the length it could get.
// All of them: any thread; they allocate only when a buffer has to grow.

/// Sets every value to 0 (real or complex alike).
void Zero(FwTypedBuf<double>& buf);

/// dst gets one magnitude sqrt(re^2 + im^2) per complex value of src.
void ComplexMagnitudes(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src);

/// dst gets the magnitudes of the first count complex values of src (at most all of them).
void ComplexMagnitudes(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src, int count);

/// dst[i] = sqrt(re^2 + im^2) of complex value i of src (interleaved re, im), for i from begin
/// to end - 1: the one formula every magnitude of the project is worked out with.
void ComplexMagnitudesRange(double* dst, const double* src, int begin, int end);

/// Cuts a complex buffer of m values to its first m / 2 values (bins 0 ... m/2 - 1).
void KeepFirstHalfComplex(FwTypedBuf<double>& buf);

/// Resizes to n values; values beyond the old length are 0, a smaller n truncates.
void ResizeZeroPad(FwTypedBuf<double>& buf, int n);

/// Multiplies every value by x.
void Scale(FwTypedBuf<double>& buf, double x);

/// Multiplies value i by a + i (b - a) / (n - 1): a gain ramp from a on the first value to b on
/// the last. A buffer of one value is multiplied by a.
void ScaleRamp(FwTypedBuf<double>& buf, double a, double b);

/// When ScaleRamp over n values multiplies all of them by one factor (a ramp that does not
/// move, or a single value), gives that factor and true; false for a moving ramp (factor is
/// then left as it was).
bool UniformRampFactor(int n, double a, double b, double& factor);

/// dst[i] += src[i] for i below the shorter length.
void AddInPlace(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src);

/// x^(1/a).
double Root(double x, double a);

/// Mean absolute value; 0 for an empty buffer.
double MeanAbs(const FwTypedBuf<double>& buf);

/// True when the buffer is empty or every |value| <= 1e-16.
bool IsSilent(const FwTypedBuf<double>& buf);

/// True when every real and imaginary part is <= 1e-16 in magnitude.
bool IsSilentComplex(const FwTypedBuf<double>& buf);

/// Drops the first k values, keeping the rest in order; k >= length empties the buffer.
void RemoveFront(FwTypedBuf<double>& buf, int k);

/// Appends k values copied from src, or k zeros when src is null; k <= 0 does nothing.
void Append(FwTypedBuf<double>& buf, const double* src, int k);

/// dst = (left + right) * 0.5 when both hold samples, with the length of left (a right channel
/// shorter than left counts as silence beyond its end); a copy of left when right is empty;
/// empty when only left is empty; untouched when both are empty.
void AverageStereo(FwTypedBuf<double>& dst, const FwTypedBuf<double>& left,
                   const FwTypedBuf<double>& right);

/// dst = a copy of src, reusing dst's storage.
void CopyBuf(FwTypedBuf<double>& dst, const FwTypedBuf<double>& src);
