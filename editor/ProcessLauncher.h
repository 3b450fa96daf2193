// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/// Starts a program with an argument vector, searched on PATH, without a shell, so that no
/// character of an argument (spaces, quotes, "$(...)") is ever interpreted. Returns the child's
/// process id, or -1 when it could not be started. The caller waits for it.
pid_t SpawnProgram(const std::vector<std::string>& argv);

/// Opens a file or web address in the system's default application ("open" on macOS,
/// "xdg-open" elsewhere) and reaps the opener in the background. Returns whether the opener
/// could be started.
bool OpenWithSystemViewer(const std::string& target);
