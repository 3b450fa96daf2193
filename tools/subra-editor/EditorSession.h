// SPDX-License-Identifier: MIT
#pragma once

#include "EditorOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IGraphicsOffscreen;
class Subra;

/// One parameter as the session reports it.
struct SessionParam
{
    std::string name;
    double min = 0.0;
    double max = 1.0;
    double defaultValue = 0.0;
    std::string unit;
};

/// ZT Subra constructed in-process with its off-screen editor, driven as a host and a user
/// drive it: state and settings first, then the start (initialisation and the first paint),
/// then events, after each of which the editor's timer runs until nothing is left to paint.
/// The editor's clock is held still, so equal runs give equal pictures.
///
/// Main thread only.
class EditorSession
{
public:
    /// Builds the plugin; its editor reads the artwork from resourceFolder.
    explicit EditorSession(const std::string& resourceFolder);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    /// The editor's size in pixels.
    static int EditorWidth();
    static int EditorHeight();

    /// False when the plugin's editor is not the off-screen one (a window binding was linked).
    bool HasEditor() const { return editor != nullptr; }
    std::vector<SessionParam> Params() const;
    /// Artwork the editor could not load, each file once.
    std::vector<std::string> MissingArt() const;

    /// The current state: the parameter values as a host saves them.
    std::vector<uint8_t> State() const;
    /// Applies a saved state; false when the plugin refuses it.
    bool LoadState(const std::vector<uint8_t>& bytes);
    void SetParam(int id, double value);
    /// Initialises the plugin as a host does, shows the values and paints the whole editor.
    void Start();
    /// Applies one event; false when typing finds no open value field.
    bool Apply(const EditorEvent& event);
    bool WriteSnapshot(const std::string& path) const;
    double Value(int id) const;
    IGraphicsOffscreen* Editor() const { return editor; }

private:
    std::unique_ptr<Subra> plugin;
    IGraphicsOffscreen* editor = nullptr; // owned by the plugin
};
