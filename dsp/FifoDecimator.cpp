// SPDX-License-Identifier: MIT
#include "FifoDecimator.h"

#include "BufferOps.h"

#include <cmath>

FifoDecimator::FifoDecimator(bool samplesMode) : samplesMode(samplesMode ? 1 : 0) {}

// A negative capacity is clamped to 0. Shrinking drops the oldest values from the front, keeping
// the newest capacity values.
void FifoDecimator::Configure(long long capacity, double decimation)
{
    this->capacity = capacity < 0 ? 0 : capacity;
    this->decimation = decimation;
    if (static_cast<long long>(values.GetSize()) > this->capacity)
        RemoveFront(values, values.GetSize() - static_cast<int>(this->capacity));
}

void FifoDecimator::AddValues(const FwTypedBuf<double>& buf)
{
    // Nothing is kept at capacity 0, so the decimation work is skipped as well.
    if (capacity <= 0)
        return;
    // Each block is decimated first, and the result is then trimmed to capacity.
    AppendDecimated(buf);
    const long long excess = static_cast<long long>(values.GetSize()) - capacity;
    if (excess > 0)
        RemoveFront(values, static_cast<int>(excess));
}

void FifoDecimator::AppendDecimated(const FwTypedBuf<double>& buf)
{
    const int n = buf.GetSize();
    const double* in = buf.Get();
    // A decimation of 1 or more appends the block unchanged.
    if (decimation >= 1.0 || n == 0)
    {
        Append(values, in, n);
        return;
    }
    // A zero, negative or NaN decimation drops the block.
    if (!(decimation > 0.0))
        return;
    // Example: n = 10 and decimation 0.25 give 2 output values.
    const long long outCount = static_cast<long long>(std::floor(n * decimation));
    if (outCount <= 0)
        return;
    const int start = values.GetSize();
    Append(values, nullptr, static_cast<int>(outCount));
    // If the buffer did not grow by outCount, nothing is written.
    if (values.GetSize() != start + outCount)
        return;
    double* out = values.Get() + start;

    long long emitted = 0;
    bool emitMax = true; // samples mode alternates between the two extremes
    double largest = 0.0, lo = 0.0, hi = 0.0;
    bool fresh = true;
    // Tracing decimation 0.25: emissions happen at i = 3 and i = 7, each summarising 4 samples.
    // Samples 8 and 9 are not emitted and are not carried into the next block.
    for (int i = 0; i < n && emitted < outCount; ++i)
    {
        const double v = in[i];
        if (fresh)
        {
            largest = lo = hi = v;
            fresh = false;
        }
        else
        {
            if (std::fabs(v) > std::fabs(largest))
                largest = v;
            if (v < lo)
                lo = v;
            if (v > hi)
                hi = v;
        }
        // The accumulator reaches 1 once per emitted value; counting from the start keeps the
        // number of emissions exactly floor(n * decimation).
        if ((i + 1) * decimation >= static_cast<double>(emitted + 1))
        {
            if (samplesMode)
            {
                // In samples mode the first emission is the group's highest value and the next is
                // the following group's lowest.
                out[emitted] = emitMax ? hi : lo;
                emitMax = !emitMax;
            }
            else
            {
                // Otherwise the sample with the largest magnitude is emitted with its sign kept.
                out[emitted] = largest;
            }
            ++emitted;
            fresh = true;
        }
    }
}

void FifoDecimator::GetValues(FwTypedBuf<double>& out) const
{
    CopyBuf(out, values);
}

void FifoDecimator::Clear()
{
    values.Zero();
}
