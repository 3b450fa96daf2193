// SPDX-License-Identifier: MIT
#pragma once

#include "RenderOptions.h"

#include <string>
#include <vector>

/// One user action applied to the editor before the snapshot, in command-line order.
struct EditorEvent
{
    enum class Kind
    {
        Hover,
        Click,
        Drag,
        Type
    };
    Kind kind = Kind::Click;
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    std::string text; ///< for Type
};

/// Everything the command line of subra-editor says.
struct EditorOptions
{
    std::string snapshotPath; ///< empty: no picture
    std::vector<ParamAssignment> assignments;
    std::string statePath;
    std::string saveStatePath;      ///< window: where closing (or Ctrl+S) writes the state
    unsigned long parentWindow = 0; ///< window: the X window to open inside; 0 for its own
    bool stillClock = false;        ///< window: hold the animations still, as snapshots show them
    std::string bundlePath;         ///< empty: the bundle built beside the tool
    std::vector<EditorEvent> events;
    bool printState = false;
    bool help = false;
    bool version = false;

    /// Without a snapshot or printed state, the editor opens in a window.
    bool Interactive() const { return snapshotPath.empty() && !printState; }
};

/// Parses the arguments after the program name. Throws a usage `RenderError` naming the
/// offending argument; coordinates must lie inside an editor of width x height pixels.
/// With --help or --version nothing else is checked.
EditorOptions ParseEditorOptions(const std::vector<std::string>& args, int width, int height);

/// The text printed by --help.
std::string EditorUsageText();
