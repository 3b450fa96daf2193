// SPDX-License-Identifier: MIT
#pragma once

#include "IGraphicsOffscreen.h"
#include "PlatformInput.h"
#include "X11Input.h"

#include <cstdint>
#include <functional>
#include <string>

struct _XDisplay;
union _XEvent;

/// The editor in an X11 window, through Xlib alone: a child of a window the host gives (the
/// way Linux hosts embed editors) or a top-level window of its own. The picture lives in a
/// server-side pixmap that is the window's background, so the X server repaints exposed parts
/// by itself, even for a host that never lets the editor run; painting updates the pixmap
/// with XPutImage, limited to the dirty area. The value-entry text field and the pop-up menus
/// are drawn by the editor inside its window.
///
/// Nothing runs on its own: the host calls Idle (or the program calls RunLoop), which handles
/// the window's events and runs the redraw timer at the editor's frame rate. Each view has its
/// own connection to the X server; when that connection fails, the view ends, Error says why,
/// and the editor can be opened again.
///
/// Without an open view the editor works off screen, like the class it builds on.
/// Main thread only.
class IGraphicsX11 : public IGraphicsOffscreen
{
public:
    IGraphicsX11(IAudioPlugin* plugin, int width, int height, int fps,
                 const std::string& resourceFolder);
    ~IGraphicsX11() override;

    /// Opens the view. `parent` is the X window id to embed into (cast to a pointer, as hosts
    /// hand it over), or null for a top-level window. Returns the view's window id as a
    /// pointer, or null when the display cannot be opened (Error says why). Opening an open
    /// view returns it.
    void* OpenEditorView(void* parent) override;
    /// Discards an open text field and menu, destroys the window and closes the connection.
    void CloseEditorView() override;
    bool IsOpen() override { return window != 0; }
    void* Window() override;

    /// Handles the window's pending events and, when it is due, one tick of the redraw timer.
    /// Returns whether the view is still open and wanted (false after the user closed a
    /// top-level window, or when the connection failed; the view is then closed).
    bool Idle();
    /// Runs Idle until it returns false, sleeping between ticks. Returns false when the view
    /// ended because the connection failed.
    bool RunLoop();

    /// The reason the view could not open or ended; empty when none.
    const std::string& Error() const { return error; }
    /// The title of a top-level window.
    void SetTitle(const std::string& title);
    /// Called for Control + a letter (lower case) that no text field takes; returns whether
    /// the key was used (an unused one reaches the controls).
    void SetShortcutHandler(std::function<bool(char)> handler) { shortcut = std::move(handler); }

    bool TextFieldOpen() const { return field.open; }
    bool MenuOpen() const { return menuOpen; }

    // ---- Platform operations ------------------------------------------------------------

    bool PresentArea(const IRECT& rect, bool overlay) override;
    const char* PlatformName() override { return "X11"; }
    bool ShowPopupMenu(IPopupMenu* menu, const IRECT& rect) override;
    void ShowTextEntry(IControl* control, const IText& style, const IRECT& rect, const char* text,
                       IParam* param) override;
    void EndTextEntry() override;
    /// With a view open, the system's opener shows the address; off screen it is recorded.
    bool OpenAddress(const char* url) override;
    void HideCursor() override;
    void ShowCursor() override;
    bool ScreenSize(int* width, int* height) override;

    /// Longest text the value field takes when the control does not say.
    static constexpr int kDefaultEntryLength = 8;

private:
    struct TextField
    {
        bool open = false;
        IRECT rect;
        IText style;
        std::string text;
        size_t caret = 0;
        size_t anchor = 0; // the other end of the selection
        TextEntryRules rules;
    };

    void HandleEvent(_XEvent& event);
    void HandleButton(_XEvent& event, bool press);
    void HandleKey(_XEvent& event);
    bool FieldKey(unsigned long keySym, const char* typed, unsigned int state);
    void FieldClick(int x);
    void AcceptField();
    void CloseField(); // without applying
    void DrawField();
    size_t FieldIndexAt(int x);
    int FieldTextX(const std::string& text);
    void RepaintAll();
    void Tick();
    void Lost(const char* why);
    void ReleaseView();
    int RunMenu(IPopupMenu* menu, const IRECT& rect);
    static void IOErrorExit(_XDisplay* display, void* self);

    _XDisplay* display = nullptr;
    unsigned long window = 0;
    unsigned long pixmap = 0;
    unsigned long blankCursor = 0;
    void* gc = nullptr;
    int depth = 0;
    void* visual = nullptr;
    unsigned long wmDelete = 0;
    bool ownWindow = false;
    bool closeRequested = false;
    bool connectionLost = false;
    bool menuOpen = false;
    bool releaseTakenByMenu = false;
    bool cursorHidden = false;
    int hiddenX = -1;
    int hiddenY = -1;
    int prevX = -1;
    int prevY = -1;
    uint64_t nextTickMs = 0;
    std::string title;
    std::string error;
    std::function<bool(char)> shortcut;
    DoubleClickDetector clicks;
    TextField field;
};
