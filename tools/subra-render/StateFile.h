// SPDX-License-Identifier: MIT
#pragma once

#include "ParamTable.h"

#include <cstdint>
#include <string>
#include <vector>

/// Reads a saved state and checks every value in it against the parameter table, as --set
/// checks its values: a state file must not bring in what the command line refuses. The
/// plugin's own values of a fresh instance (`fresh`, its state) pass as well: a default may
/// lie outside the range the knob offers, and a saved default must load. Throws a processing
/// `RenderError` naming the file and the problem.
std::vector<uint8_t> ReadStateFile(const std::string& path, const std::vector<ParamInfo>& params,
                                   const std::vector<uint8_t>& fresh);
