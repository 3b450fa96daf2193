// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// The whole of subra-editor: parses `args` (without the program name), builds the plugin
/// with its off-screen editor reading the artwork from the bundle (`defaultBundle` unless
/// --bundle names another), applies the state, settings and events, and writes the snapshot.
/// Returns the exit status (0 success, 1 processing error, 2 usage error). Help, version and
/// the printed state go to `out`; errors (one line each) and missing-artwork warnings to `err`.
int RunSubraEditor(const std::vector<std::string>& args, const std::string& defaultBundle,
                   std::ostream& out, std::ostream& err);
