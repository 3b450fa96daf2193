// SPDX-License-Identifier: MIT
#pragma once

#include "Effect.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

/// Loads the effect from a component bundle (an empty path means the default one).
/// Throws a processing `RenderError` when it cannot.
using EffectLoader = std::function<std::unique_ptr<Effect>(const std::string& bundlePath)>;

/// The whole of subra-render: parses `args` (without the program name), renders, and
/// returns the exit status (0 success, 1 processing error, 2 usage error). Help, the
/// parameter list and the summary go to `out`; errors, warnings and the progress bar
/// to `err`, errors as one line each.
int RunSubraRender(const std::vector<std::string>& args, const EffectLoader& loadEffect,
                   std::ostream& out, std::ostream& err);
