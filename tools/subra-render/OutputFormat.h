// SPDX-License-Identifier: MIT
#pragma once

#include <string>

/// Picks the libsndfile format (major container | sample encoding) for an output file.
/// The container follows the file's extension (.wav, .aiff/.aif, .flac, .ogg, any case).
/// `bits` is 0 (not given), 16, 24 or 32; `floatOutput` is --float; `inputFormat` is the
/// input's libsndfile format, 0 when there is no input file (the demo).
/// Throws a usage `RenderError` for an unknown extension or an encoding the container
/// cannot hold.
int ChooseOutputFormat(const std::string& outputPath, int bits, bool floatOutput, int inputFormat);

/// True when the format stores integer samples, which clip at full scale.
bool IsIntegerFormat(int format);

/// A short description such as "WAV 24-bit", for messages.
std::string DescribeFormat(int format);
