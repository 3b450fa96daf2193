// SPDX-License-Identifier: MIT
#pragma once

#include "RenderOptions.h"

/// Refuses, with a usage `RenderError` naming both, a command line on which a file that is
/// written (OUTPUT, --save-state) is the same file as one that is read (INPUT, --state) or
/// as the other one written. Names are not compared but files: "./in.wav", a symbolic or
/// hard link and "in.wav" are all the input. --state and --save-state may be one file:
/// that updates a saved setting.
void CheckDistinctFiles(const RenderOptions& options);
