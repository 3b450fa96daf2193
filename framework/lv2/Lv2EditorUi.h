// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginLV2.h"
#include "Lv2UiParamListener.h"
#include "Lv2Variant.h"

#include <lv2/ui/ui.h>

#include <memory>
#include <vector>

class IGraphicsX11;

/// The plugin's own editor as an LV2 UI, in an X11 window. The UI keeps a plugin instance of
/// its own for the values the controls show; it never processes audio. The user's changes go
/// to the host as writes to the parameters' control ports, between touch gestures when the
/// host offers ui:touch; the host's port events set that instance's parameters and move the
/// controls without being written back.
///
/// The window is a child of the host's ui:parent window when one is given (its size then goes
/// to the host through ui:resize), else a window of its own opened by Show. Nothing runs on
/// its own: the host's idle calls handle the window's events and repaint it.
///
/// Main thread only (the host's UI thread).
class Lv2EditorUi final : private Lv2UiParamListener
{
public:
    /// What the host hands the UI when it instantiates it.
    struct Host
    {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2_Feature* const* features = nullptr;
    };

    /// Takes the plugin (built with its editor) and opens the editor in the host's parent
    /// window when one is given. Throws std::runtime_error saying why when the plugin has no
    /// X11 editor, the editor's resources are missing or the window cannot open.
    Lv2EditorUi(std::unique_ptr<IAudioPluginLV2> plugin, const Lv2Variant& variant,
                const Host& host);
    /// Closes the window; nothing reaches the host afterwards.
    ~Lv2EditorUi();
    Lv2EditorUi(const Lv2EditorUi&) = delete;
    Lv2EditorUi& operator=(const Lv2EditorUi&) = delete;

    /// The window's X id as the host's widget, or null while no window is open.
    LV2UI_Widget Widget() const;
    /// A control port's new value (format 0, one float); other ports and formats are ignored.
    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    /// Handles the window's events and repaints it; 0 while the window is open, 1 once it is
    /// gone (closed by the user, by Hide, with the host's parent window or with the X server).
    int Idle();
    /// Opens a window of its own when none is open; 0 on success.
    int Show();
    /// Closes the window; 0.
    int Hide();

    const IAudioPluginLV2& Plugin() const { return *plugin; }

private:
    void ParamGestureBegins(int index) override;
    void ParamChanged(int index, double value) override;
    void ParamGestureEnds(int index) override;

    bool OpenView(void* parent);
    /// Ends the gestures still open, as when the window goes away under a drag.
    void EndGestures();

    std::unique_ptr<IAudioPluginLV2> plugin;
    IGraphicsX11* editor = nullptr; // owned by the plugin
    Lv2PortLayout ports;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    std::vector<bool> grabbed;
};
