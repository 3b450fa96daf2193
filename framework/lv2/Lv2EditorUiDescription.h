// SPDX-License-Identifier: MIT
#pragma once

#include "Lv2Turtle.h"

#include <string>

/// URI of the bundle's editor UI: uriBase + ":ui".
std::string Lv2EditorUiUri(const std::string& uriBase);

/// The UI that shows the plugin's own editor, as the bundle describes it: an X11 UI in binary
/// (relative to the bundle) that needs the host to call its idle interface, embeds itself in
/// the host's ui:parent window, reports its fixed size through ui:resize and the user's
/// gestures through ui:touch when the host offers them, and opens a window of its own through
/// its show interface. The UI module answers extension_data for exactly the interfaces listed.
Lv2UiEntry Lv2EditorUiEntry(const std::string& uriBase, const std::string& binary);
