// SPDX-License-Identifier: MIT
#pragma once

#include "FwMutex.h"
#include "FwPtrList.h"
#include "IBitmapStrip.h"
#include "IChannelBlend.h"
#include "IControl.h"
#include "IMouseFlags.h"
#include "IPluginEditor.h"
#include "IPopupMenu.h"
#include "IRECT.h"
#include "IText.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IAudioPlugin;
class IParam;
class RasterIBitmap;
class RasterMemBitmap;
class RasterSysBitmap;

/// The editor: owns the controls, loads and caches their bitmaps, paints dirty controls into
/// an off-screen paint bitmap and asks the platform to present it, routes mouse, wheel and key
/// events to the control under the pointer, carries values between controls and the plugin
/// and runs value entry. It knows no window system: every operation that needs one is a
/// virtual platform operation, implemented by a platform class.
///
/// Main thread only, except ValueFromHost (see there). Painting and resizing hold the editor
/// mutex; the bitmap and font caches, shared by all editors of the process, have their own.
class IGraphics : public IPluginEditor
{
public:
    /// A frame rate of 0 or less means this many frames per second.
    static constexpr int kDefaultFPS = 25;
    /// Size of one frame of the placeholder that stands in for a bitmap that cannot be loaded.
    static constexpr int kPlaceholderSize = 40;

    IGraphics(IAudioPlugin* plugin, int width, int height, int fps = 0);
    ~IGraphics() override;
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // ---- Building -----------------------------------------------------------------------

    /// Loads the bitmap and inserts a control showing it beneath every control already there.
    void SetBackground(int id, const char* fileName);
    /// Takes ownership of the control; returns its index.
    int AddControl(IControl* control);
    /// The bitmap of a resource id as a strip of frames. The first load of an id is cached for
    /// the life of the process, whatever file a later request names. Loading reads the file's
    /// size only; its pixels are decoded once, when any editor first draws it. A file that
    /// cannot be opened, or whose header cannot be read, gives a strip without bitmap, sized
    /// as a placeholder, and is remembered in MissingResources; it is not cached, so nothing
    /// accumulates on repeated requests.
    IBitmapStrip LoadStrip(int id, const char* fileName, int frames = 1);
    /// Stores the redraw mode and marks every control dirty.
    void SetStrictRedraw(bool strict);
    void HandleMouseOver(bool track) { handleMouseOver = track; }
    void SetKeyCatcher(IControl* control);
    void SetMouseSpy(IControl* control) { mouseSpy = control; }

    /// Files that could not be loaded, in the order they were asked for; then files whose
    /// image data turned out damaged when this editor first drew them, each once.
    const std::vector<std::string>& MissingResources() const { return missing; }

    // ---- Values -------------------------------------------------------------------------

    /// Shows a parameter's value on every control bound to it. Any thread, called with the
    /// plugin mutex held; writes only control values and flags, so takes no editor lock.
    void ValueFromHost(int paramIdx, double value, bool normalized) override;

    // ---- Events (editor coordinates) ----------------------------------------------------

    void MouseDown(int x, int y, const IMouseFlags& mod);
    void MouseUp(int x, int y, const IMouseFlags& mod);
    void MouseDrag(int x, int y, const IMouseFlags& mod);
    /// Returns true when a control took the event as a double click.
    bool MouseDoubleClick(int x, int y, const IMouseFlags& mod);
    void MouseWheel(int x, int y, const IMouseFlags& mod, int delta);
    /// Returns whether mouse-over tracking is on.
    bool MouseOver(int x, int y, const IMouseFlags& mod);
    void MouseOut();
    /// Returns whether the key was consumed.
    bool KeyDown(int x, int y, int key);
    /// Index of the control under the point, or -1.
    int ControlAt(int x, int y, bool forMouseOver = false);

    // ---- Painting -----------------------------------------------------------------------

    /// The union of the dirty controls' rectangles; also drives the idle tick (every second
    /// call). Returns whether anything must be repainted.
    bool CollectDirtyArea(IRECT* outRect);
    /// Paints what the redraw mode asks for within rect and presents it; false when
    /// presenting failed.
    bool PaintArea(const IRECT& rect);
    /// Draws frame (from 1) of a strip into rect, clipped to the area being painted. A strip
    /// without bitmap, or whose bitmap cannot be decoded, draws a crossed box, so a missing or
    /// damaged file shows instead of vanishing.
    bool DrawBitmap(const IBitmapStrip& strip, const IRECT& rect, int frame,
                    const IChannelBlend* blend);
    /// The area being painted; controls clip against it.
    const IRECT& PaintedArea() const { return drawRECT; }
    RasterIBitmap* PaintBitmap() const;

    // ---- Value entry --------------------------------------------------------------------

    /// Opens a menu (enumerations and switches with display texts) or a text field for the
    /// control's parameter.
    void PromptValueEntry(IControl* control, IParam* param, const IRECT& rect);
    /// The platform ends a text field: the text becomes the control's value.
    void TextEntryFinished(IControl* control, IParam* param, const char* text);

    // ---- Text ---------------------------------------------------------------------------

    /// Draws str in the style into the paint bitmap; false when no font can be made.
    virtual bool DrawText(IText* style, const char* str, const IRECT& rect);
    /// Sets rect to what str needs in the style, aligned as it would be drawn.
    bool MeasureText(IText* style, const char* str, IRECT* rect);

    // ---- Resources ----------------------------------------------------------------------

    /// The folder that holds the bundle's resources, found through "dummy.txt".
    virtual bool ResourceFolder(std::string* out);

    // ---- IPluginEditor ------------------------------------------------------------------

    void CreateBitmaps() override;
    int Width() const override { return width; }
    int Height() const override { return height; }
    void Resize(int width, int height) override;

    // ---- Accessors ----------------------------------------------------------------------

    int NControls() const { return controls.GetSize(); }
    IControl* GetControl(int i) const { return controls.Get(i); }
    IAudioPlugin* GetPlugin() const { return plugin; }
    int FPS() const { return fps; }
    bool StrictRedraw() const { return strict; }
    int MouseCapture() const { return mouseCapture; }
    int MouseOverIdx() const { return mouseOverIdx; }
    int LastClickedParam() const { return lastClickedParam; }
    bool TooltipsEnabled() const { return enableTooltips; }

    // ---- Platform operations ------------------------------------------------------------

    /// Shows the paint bitmap's rect on screen; overlay when presenting a control's own bitmap.
    virtual bool PresentArea(const IRECT& rect, bool overlay) = 0;
    virtual void EndTextEntry() {}
    virtual bool IsOpen() { return false; }
    virtual const char* PlatformName() = 0;
    /// Modal Yes/No/Cancel alert; returns the button pressed (0 without a window system).
    virtual int ShowAlert(const char* /*text*/, const char* /*caption*/, int /*type*/) { return 0; }
    /// Returns whether an item was chosen (the menu records which).
    virtual bool ShowPopupMenu(IPopupMenu* menu, const IRECT& rect) = 0;
    virtual void ShowTextEntry(IControl* control, const IText& style, const IRECT& rect,
                               const char* text, IParam* param) = 0;
    virtual bool HostExecutablePath(std::string* /*out*/) { return false; }
    virtual bool PluginFolder(std::string* /*out*/) { return false; }
    virtual bool DesktopFolder(std::string* /*out*/) { return false; }
    /// Full path of a named resource of the bundle; false when there is none.
    virtual bool ResourcePath(std::string* out, const char* name) = 0;
    virtual bool AppSupportFolder(std::string* /*out*/, bool /*system*/) { return false; }
    virtual bool SafeDataFolder(std::string* out);
    virtual bool ChooseFile(std::string* /*inOut*/, const char* /*extensions*/) { return false; }
    virtual bool ChooseColor(IColor* /*inOut*/) { return false; }
    /// Opens a web address or a local file in the default application. The default runs the
    /// system's opener with the address as its one argument, never through a shell.
    virtual bool OpenAddress(const char* url);
    void* OpenEditorView(void* /*parent*/) override { return nullptr; }
    void* OpenLegacyEditorView(void*, void*) override { return nullptr; }
    virtual void* OpenOwnWindow(void* /*parent*/) { return nullptr; }
    virtual void CloseOwnWindow() {}
    void CloseEditorView() override {}
    virtual void* Window() { return nullptr; }
    virtual bool ClipboardText(std::string* /*out*/) { return false; }
    virtual void HideCursor() {}
    virtual void ShowCursor() {}
    virtual void UpdateTooltips() {}
    virtual bool ScreenSize(int* /*width*/, int* /*height*/) { return false; }
    /// Opens a bitmap file of the bundle; null when it is missing or its header cannot be read.
    /// The bitmap may decode its pixels only when they are first asked for, from any editor's
    /// thread: it must decode them once, whoever asks.
    virtual RasterIBitmap* LoadPlatformBitmap(int id, const char* fileName) = 0;
    /// Milliseconds of the clock that times double clicks and animations.
    virtual uint64_t ClockMs() { return WallClockMs(); }

    /// Milliseconds of the monotonic wall clock.
    static uint64_t WallClockMs();

protected:
    /// Presents rect and every control's own bitmap; the conjunction of the results.
    bool PresentAll(const IRECT& rect);

private:
    void DrawControl(IControl* control);
    bool DrawOrMeasureText(IText* style, const char* str, IRECT* rect, bool measure);
    void DrawPlaceholder(const IRECT& rect, float weight);
    /// Lists the file of a cached bitmap that has no pixels in MissingResources, once.
    void NoteUndecodable(const RasterIBitmap* bitmap);
    IControl* CapturedOrUnder(int x, int y);

    FwMutex mutex;
    FwPtrList<IControl> controls;
    IAudioPlugin* plugin; // not owned
    IRECT drawRECT;
    bool cursorHidden = false;
    int hiddenCursorX = -1;
    int hiddenCursorY = -1;
    std::unique_ptr<RasterSysBitmap> drawBitmap;
    std::unique_ptr<RasterMemBitmap> tmpBitmap;
    RasterIBitmap* overlayBitmap = nullptr; // a control's own bitmap while it is presented
    int width;
    int height;
    int fps;
    int idleTicks = 0;
    int mouseCapture = -1;
    int mouseOverIdx = -1;
    int mouseX = -1;
    int mouseY = -1;
    int lastClickedParam = -1;
    bool handleMouseOver = false;
    bool strict = true;
    bool enableTooltips = false;
    std::unique_ptr<IControl> keyCatcher;
    std::unique_ptr<IControl> platformControl;
    IControl* mouseSpy = nullptr; // not owned
    std::vector<std::string> missing;
};
