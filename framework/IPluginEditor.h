// SPDX-License-Identifier: MIT
#pragma once

/// What the plugin base and the host bindings need of an editor. The plugin base owns the
/// attached editor and deletes it through this interface.
class IPluginEditor
{
public:
    virtual ~IPluginEditor() = default;

    /// Shows a parameter's value on the controls bound to paramIdx; a plain value
    /// (normalized false) is first converted to 0..1 by the parameter.
    /// Any thread, called with the plugin mutex held; writes only control values and flags.
    virtual void ValueFromHost(int paramIdx, double value, bool normalized) = 0;
    /// Creates the paint bitmap of the editor's size and the scratch bitmap.
    /// Main thread only, called once when the plugin takes the editor.
    virtual void CreateBitmaps() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// Changes the editor's size. Main thread only.
    virtual void Resize(int width, int height) = 0;
    /// Opens the editor's view inside a host's parent view (or without one) and returns it.
    /// Main thread only.
    virtual void* OpenEditorView(void* parentView) = 0;
    /// Opens the view inside a legacy window and parent control; null when not supported.
    /// Main thread only.
    virtual void* OpenLegacyEditorView(void* parentWindow, void* parentControl) = 0;
    /// Stops the view's timer and detaches the view. Main thread only.
    virtual void CloseEditorView() = 0;
};
