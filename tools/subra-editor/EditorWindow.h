// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>

class EditorSession;
struct EditorOptions;

/// Shows the session's editor in a window (its own, or inside --parent) until the user closes
/// it, writing the plugin's state to --save-state on Ctrl+S and on close. Returns the exit
/// status; throws a processing `RenderError` when no window can be opened or the state cannot
/// be written. A lost connection to the X server still saves the state, then fails.
int RunEditorWindow(EditorSession& session, const EditorOptions& options, std::ostream& err);
