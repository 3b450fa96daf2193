// SPDX-License-Identifier: MIT
#pragma once

#include "Spectrum.h"

#include <string>

namespace figures
{

/// Draws the input's spectrum (grey area) and the processed one (blue line) on a logarithmic
/// frequency axis from 20 to 700 Hz into a one-page PDF. Returns false with `error` set when
/// the file cannot be written.
bool PlotSpectra(const Spectrum& dry, const Spectrum& wet, const std::string& pdfPath,
                 std::string& error);

/// Wraps a PNG picture into a one-page PDF of `widthPoints` width, keeping its proportions.
bool PngToPdf(const std::string& pngPath, const std::string& pdfPath, double widthPoints,
              std::string& error);

} // namespace figures
