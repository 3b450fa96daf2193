// SPDX-License-Identifier: MIT
// The transform's kernels compiled for AVX; Fft calls them only on processors that have it.
#include "FftKernels.h"

void fft_detail::RunWide(double* data, int n, bool inverse, const FftTables& tables)
{
    RunTransform(data, n, inverse, tables);
}

void fft_detail::RunWideLowBins(double* data, int n, int bins, const FftTables& tables)
{
    RunTransformLowBins(data, n, bins, tables);
}
