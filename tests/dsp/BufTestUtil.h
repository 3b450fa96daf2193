// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"

#include <initializer_list>
#include <vector>

// Conversions between sample buffers and vectors, so that tests can state values directly.

inline FwTypedBuf<double> MakeBuf(const std::vector<double>& values)
{
    FwTypedBuf<double> buf;
    buf.Resize(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        buf[static_cast<int>(i)] = values[i];
    return buf;
}

inline std::vector<double> ToVec(const FwTypedBuf<double>& buf)
{
    return std::vector<double>(buf.Get(), buf.Get() + buf.GetSize());
}
