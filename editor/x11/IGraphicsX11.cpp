// SPDX-License-Identifier: MIT
#include "IGraphicsX11.h"

#include "IControl.h"
#include "RasterBlit.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <set>

namespace
{
// With a one-pixel border above and below, n items make a box n * 16 + 2 pixels high.
constexpr int kMenuItemHeight = 16;
constexpr int kMenuPadding = 14; // left margin that holds the check mark
constexpr int kMenuMinWidth = 60;
const IColor kMenuBackground(255, 240, 240, 240);
const IColor kMenuHighlight(255, 160, 190, 230);
const IColor kMenuBorder(255, 90, 90, 90);
const IColor kMenuDisabled(255, 150, 150, 150);

GC ToGC(void* gc)
{
    return static_cast<GC>(gc);
}

// The first byte in memory of the value 1 is 1 only on a little-endian host; PresentArea uses this
// to tell Xlib how the bitmap's 32-bit pixels are stored.
bool LittleEndianHost()
{
    const uint32_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 1;
}

// Errors of the window's creation (a parent id that names no window) come back
// asynchronously; they are caught here instead of ending the process through Xlib's
// default handler.
bool creationFailed = false;
int CatchCreationError(Display*, XErrorEvent*)
{
    creationFailed = true;
    return 0;
}

// Xlib's own handlers for a failed connection and for a failed request end the process. For
// the editor's connections the handlers return instead, so the per-connection exit handler can
// end just the view; other connections of the process keep whatever handlers they had.
// A failed request on the editor's connection is expected when a host destroys its parent
// window, and the editor's window with it, before the editor hears of it: until the
// DestroyNotify arrives, painting and closing still name the window.
std::mutex viewDisplaysMutex;
// The connections opened by editor views; the mutex guards the set together with the saved
// handlers and the installed flag.
std::set<Display*> viewDisplays;
XIOErrorHandler otherIOErrorHandler = nullptr;
XErrorHandler otherErrorHandler = nullptr;
bool errorHandlersInstalled = false;

bool IsViewDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(viewDisplaysMutex);
    return viewDisplays.count(display) != 0;
}

// For an editor connection it returns so that Xlib goes on to that connection's exit handler. Any
// other connection gets the handler that was installed before, or a plain return when there was
// none.
int EditorIOError(Display* display)
{
    if (IsViewDisplay(display))
        return 0;
    return otherIOErrorHandler ? otherIOErrorHandler(display) : 0;
}

int EditorError(Display* display, XErrorEvent* event)
{
    if (IsViewDisplay(display))
        return 0;
    return otherErrorHandler ? otherErrorHandler(display, event) : 0;
}

// The handlers are installed on the first adoption only and are not restored when displays are
// released, so they stay for the rest of the process.
void AdoptDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(viewDisplaysMutex);
    viewDisplays.insert(display);
    if (!errorHandlersInstalled)
    {
        otherIOErrorHandler = XSetIOErrorHandler(&EditorIOError);
        otherErrorHandler = XSetErrorHandler(&EditorError);
        errorHandlersInstalled = true;
    }
}

void ReleaseDisplay(Display* display)
{
    std::lock_guard<std::mutex> lock(viewDisplaysMutex);
    viewDisplays.erase(display);
}

// Intersects with the bitmap's bounds; the result may be empty or inverted, which PresentArea
// checks through its width and height.
IRECT Clipped(const IRECT& r, int width, int height)
{
    return IRECT(std::max(r.L, 0), std::max(r.T, 0), std::min(r.R, width), std::min(r.B, height));
}
} // namespace

IGraphicsX11::IGraphicsX11(IAudioPlugin* plugin_, int width_, int height_, int fps_,
                           const std::string& folder)
    : IGraphicsOffscreen(plugin_, width_, height_, fps_, folder)
{}

IGraphicsX11::~IGraphicsX11()
{
    CloseEditorView();
}

void* IGraphicsX11::Window()
{
    // Turns the X window id into the opaque handle given to hosts; id 0 gives null.
    return window ? reinterpret_cast<void*>(static_cast<uintptr_t>(window)) : nullptr;
}

// Registered with the view as user data; it only records the loss, and the view is torn down on
// the next Idle.
void IGraphicsX11::IOErrorExit(_XDisplay*, void* self)
{
    // Returning instead of exiting leaves the connection dead but the process alive; every
    // later Xlib call on it returns at once, and Idle ends the view.
    static_cast<IGraphicsX11*>(self)->Lost("the connection to the X server was lost");
}

// The first reason is kept: a later loss does not overwrite an error already set.
void IGraphicsX11::Lost(const char* why)
{
    connectionLost = true;
    if (error.empty())
        error = why;
}

// A view already open returns its window. Otherwise the error and the close and loss flags are
// reset, so one object can open again after closing.
void* IGraphicsX11::OpenEditorView(void* parent)
{
    if (window)
        return Window();
    error.clear();
    closeRequested = false;
    connectionLost = false;
    if (!PaintBitmap() || !PaintBitmap()->Bits())
    {
        error = "the editor has no paint bitmap";
        return nullptr;
    }
    // Each view opens its own connection to the display named by DISPLAY.
    display = XOpenDisplay(nullptr);
    if (!display)
    {
        const char* name = std::getenv("DISPLAY");
        error = std::string("cannot open the X display '") + (name ? name : "") + "'";
        return nullptr;
    }
    // The connection is adopted before any request, so every error on it reaches the editor's
    // handlers from the start.
    AdoptDisplay(display);
    XSetIOErrorExitHandler(display, &IGraphicsX11::IOErrorExit, this);

    const int screen = DefaultScreen(display);
    Visual* v = DefaultVisual(display, screen);
    depth = DefaultDepth(display, screen);
    // Only a 24- or 32-bit visual with these channel masks is accepted, so the paint bitmap's
    // 32-bit pixels can be put on the server without conversion.
    if ((depth != 24 && depth != 32) || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
        v->blue_mask != 0xFF)
    {
        error = "the X display does not show 24-bit true colour";
        XCloseDisplay(display);
        ReleaseDisplay(display);
        display = nullptr;
        return nullptr;
    }
    visual = v;
    // Without a parent, the editor makes a top-level window and handles the window manager's close
    // request and fixed size itself.
    ownWindow = parent == nullptr;
    const ::Window parentWindow = parent
                                      ? static_cast<::Window>(reinterpret_cast<uintptr_t>(parent))
                                      : RootWindow(display, screen);

    // The first sync flushes earlier errors before the catching handler goes in. The second one,
    // after the window, makes any creation error arrive while that handler is still installed.
    XSync(display, False);
    creationFailed = false;
    XErrorHandler previous = XSetErrorHandler(&CatchCreationError);
    // The pixmap becomes the window's background. The event mask selects no exposure, so the
    // server repaints the window from the pixmap, and PresentArea only has to update the pixmap
    // and clear the area.
    pixmap = XCreatePixmap(display, RootWindow(display, screen), static_cast<unsigned>(Width()),
                           static_cast<unsigned>(Height()), static_cast<unsigned>(depth));
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = pixmap;
    attrs.border_pixel = 0;
    attrs.colormap = DefaultColormap(display, screen);
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                       KeyReleaseMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask;
    window = XCreateWindow(display, parentWindow, 0, 0, static_cast<unsigned>(Width()),
                           static_cast<unsigned>(Height()), 0, depth, InputOutput, v,
                           CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attrs);
    XSync(display, False);
    XSetErrorHandler(previous);
    // The loss is checked too, since the connection's exit handler may have run during the sync.
    if (creationFailed || connectionLost)
    {
        error = parent ? "the parent window given to the editor does not exist"
                       : "the X server refused to create the editor's window";
        ReleaseView();
        return nullptr;
    }
    // The graphics context is made on the pixmap, the only drawable XPutImage writes to.
    gc = XCreateGC(display, pixmap, 0, nullptr);

    char empty[1] = {0};
    // A 1 x 1 empty bitmap as both shape and mask gives an invisible cursor, used by HideCursor.
    const Pixmap blank = XCreateBitmapFromData(display, window, empty, 1, 1);
    XColor black{};
    blankCursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display, blank);

    if (ownWindow)
    {
        // With WM_DELETE_WINDOW registered, closing from the window manager arrives as a
        // ClientMessage instead of breaking the connection.
        wmDelete = XInternAtom(display, "WM_DELETE_WINDOW", False);
        Atom protocols[] = {static_cast<Atom>(wmDelete)};
        XSetWMProtocols(display, window, protocols, 1);
        XSizeHints* hints = XAllocSizeHints();
        // Equal minimum and maximum sizes keep the window manager from resizing the window.
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = Width();
        hints->min_height = hints->max_height = Height();
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
        // Applies a title that was set before the window existed.
        SetTitle(title);
    }

    // The whole picture is in the pixmap before the window shows, so its first exposure is
    // right whether or not anyone lets the editor run.
    RepaintAll();
    XMapWindow(display, window);
    XFlush(display);
    // A tick time of now makes the first Tick paint at once.
    nextTickMs = WallClockMs();
    return Window();
}

void IGraphicsX11::SetTitle(const std::string& text)
{
    // The title is stored even without a window, so OpenEditorView can apply it later.
    title = text;
    if (!display || !window || !ownWindow || connectionLost)
        return;
    // Both the older WM_NAME and the UTF-8 _NET_WM_NAME are set, for window managers that read
    // either one.
    XStoreName(display, window, title.c_str());
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    XChangeProperty(display, window, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
}

void IGraphicsX11::CloseEditorView()
{
    if (field.open)
    {
        // Half-typed text is never applied when the view goes away.
        field.open = false;
        // The base class's EndTextEntry is called instead of CloseField, which would repaint a
        // view that is about to go.
        IGraphicsOffscreen::EndTextEntry();
    }
    ReleaseView();
}

void IGraphicsX11::ReleaseView()
{
    // The graphics context is client memory as well: it goes even when the server is gone
    // (Xlib then sends nothing).
    if (display && gc)
        XFreeGC(display, ToGC(gc));
    // Server-side resources are only freed while the connection lives; a dead connection loses
    // them with the server.
    if (display && !connectionLost)
    {
        // A hidden cursor is shown first, so the pointer is warped back before the window goes.
        if (cursorHidden)
            ShowCursor();
        if (blankCursor)
            XFreeCursor(display, blankCursor);
        if (window)
            XDestroyWindow(display, window);
        if (pixmap)
            XFreePixmap(display, pixmap);
    }
    if (display)
    {
        XCloseDisplay(display);
        ReleaseDisplay(display);
    }
    // Every handle and piece of view state is cleared, so a later OpenEditorView starts fresh.
    display = nullptr;
    window = 0;
    pixmap = 0;
    blankCursor = 0;
    gc = nullptr;
    visual = nullptr;
    cursorHidden = false;
    menuOpen = false;
    prevX = prevY = -1;
    clicks.Reset();
}

// Returns false at once when no view is open, and false after closing the view when the connection
// was lost, a close was asked for or the window was destroyed.
bool IGraphicsX11::Idle()
{
    if (!display)
        return false;
    // A DestroyNotify sets the window to 0 inside this loop, which stops the reading before
    // further events for a gone window.
    while (window && !connectionLost && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        HandleEvent(event);
    }
    // No paint is done once a close is pending.
    if (window && !connectionLost && !closeRequested)
        Tick();
    if (display && !connectionLost)
        XFlush(display);
    if (connectionLost)
    {
        CloseEditorView();
        return false;
    }
    if (closeRequested || !window)
    {
        CloseEditorView();
        return false;
    }
    return true;
}

// Runs until Idle ends the view; returns false when the end came from a lost connection.
bool IGraphicsX11::RunLoop()
{
    while (Idle())
    {
        const uint64_t now = WallClockMs();
        // The wait until the next tick due, e.g. nextTickMs 16 ms ahead gives a 16 ms poll
        // timeout; events on the connection wake the poll sooner.
        const int wait = nextTickMs > now ? static_cast<int>(nextTickMs - now) : 0;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, wait);
    }
    return !connectionLost;
}

void IGraphicsX11::Tick()
{
    const uint64_t now = WallClockMs();
    if (now < nextTickMs)
        return;
    // At 60 frames per second the next tick is 1000 / 60 = 16 ms later; the max with 1 keeps a
    // zero rate from dividing by zero.
    nextTickMs = now + static_cast<uint64_t>(1000 / std::max(FPS(), 1));
    IRECT dirty;
    if (CollectDirtyArea(&dirty))
        PaintArea(dirty);
}

// Marks control 0 dirty and paints the whole view, which also wipes a closed menu or field from
// the pixmap.
void IGraphicsX11::RepaintAll()
{
    if (IControl* background = GetControl(0))
        background->MarkDirty(false);
    PaintArea(IRECT(0, 0, Width(), Height()));
}

bool IGraphicsX11::PresentArea(const IRECT& rect, bool overlay)
{
    if (!display || !window || connectionLost)
        return false;
    RasterIBitmap* bitmap = PaintBitmap();
    if (!bitmap || !bitmap->Bits())
        return false;
    IRECT area = rect;
    // An ordinary present draws the open field over the bitmap and widens the area to include it,
    // so a repaint under the field never hides it.
    if (!overlay && field.open)
    {
        DrawField();
        area = area.Union(field.rect);
    }
    int srcX = area.L;
    int srcY = area.T;
    // For an overlay the source pixels start at the bitmap's origin, while they still go to the
    // area's place in the window.
    if (overlay)
    {
        srcX = 0;
        srcY = 0;
    }
    const IRECT dest = Clipped(area, Width(), Height());
    // Clipping moves the source by as much as the destination moved. Example: area.L = -5 gives
    // dest.L = 0 and srcX = -5 + 5 = 0.
    srcX += dest.L - area.L;
    srcY += dest.T - area.T;
    const int w = std::min(dest.W(), bitmap->Width() - srcX);
    const int h = std::min(dest.H(), bitmap->Height() - srcY);
    if (w <= 0 || h <= 0)
        return true;

    // The XImage wraps the bitmap's memory without a copy; a row is RowSpan * 4 bytes.
    XImage* image = XCreateImage(
        display, static_cast<Visual*>(visual), static_cast<unsigned>(depth), ZPixmap, 0,
        reinterpret_cast<char*>(bitmap->Bits()), static_cast<unsigned>(bitmap->Width()),
        static_cast<unsigned>(bitmap->Height()), 32, bitmap->RowSpan() * 4);
    if (!image)
        return false;
    image->byte_order = LittleEndianHost() ? LSBFirst : MSBFirst;
    XPutImage(display, pixmap, ToGC(gc), image, srcX, srcY, dest.L, dest.T,
              static_cast<unsigned>(w), static_cast<unsigned>(h));
    image->data = nullptr; // the paint bitmap keeps its pixels
    XDestroyImage(image);
    // Clearing with exposures off makes the server redraw this part of the window from the updated
    // background pixmap.
    XClearArea(display, window, dest.L, dest.T, static_cast<unsigned>(w), static_cast<unsigned>(h),
               False);
    // The connection may have been lost during these calls, and then the present reports failure.
    return !connectionLost;
}

bool IGraphicsX11::OpenAddress(const char* url)
{
    // With a window the IGraphics behaviour is used, without one the off-screen behaviour.
    return window ? IGraphics::OpenAddress(url) : IGraphicsOffscreen::OpenAddress(url);
}

bool IGraphicsX11::ScreenSize(int* width, int* height)
{
    if (!display || connectionLost)
        return false;
    // Either output may be null; only the given ones are written, with the default screen's size
    // in pixels.
    if (width)
        *width = DisplayWidth(display, DefaultScreen(display));
    if (height)
        *height = DisplayHeight(display, DefaultScreen(display));
    return true;
}

void IGraphicsX11::HideCursor()
{
    if (!display || !window || cursorHidden || connectionLost)
        return;
    ::Window root, child;
    int rootX, rootY;
    unsigned int mask;
    // The pointer position inside the window is saved so ShowCursor can put the pointer back
    // there. The cursor is hidden only when the query succeeds.
    if (XQueryPointer(display, window, &root, &child, &rootX, &rootY, &hiddenX, &hiddenY, &mask))
    {
        XDefineCursor(display, window, blankCursor);
        cursorHidden = true;
    }
}

void IGraphicsX11::ShowCursor()
{
    if (!display || !window || !cursorHidden || connectionLost)
        return;
    // Moving the pointer back to where it was hidden makes a drag with a hidden cursor end where
    // it began.
    XWarpPointer(display, None, window, 0, 0, 0, 0, hiddenX, hiddenY);
    XUndefineCursor(display, window);
    cursorHidden = false;
}

// ---- Events -----------------------------------------------------------------------------

void IGraphicsX11::HandleEvent(XEvent& event)
{
    switch (event.type)
    {
    case ButtonPress:
        HandleButton(event, true);
        break;
    case ButtonRelease:
        HandleButton(event, false);
        break;
    case MotionNotify:
    {
        // Of a run of motion events only the last position matters. A motion queued behind a
        // button event is not part of the run: taking it would lose where the drag ended.
        while (XPending(display) > 0)
        {
            XEvent next;
            XPeekEvent(display, &next);
            if (next.type != MotionNotify || next.xmotion.window != window)
                break;
            XNextEvent(display, &event);
        }
        const XMotionEvent& m = event.xmotion;
        prevX = m.x;
        prevY = m.y;
        const PlatformModifiers mods = PlatformModifiersFor(m.state);
        // A left or right button held makes this a drag, flagged as right only when the left
        // button is not held. While the field is open, drags are dropped.
        if (m.state & (Button1Mask | Button3Mask))
        {
            if (!field.open)
                MouseDrag(m.x, m.y, MouseFlagsFor(!(m.state & Button1Mask), mods));
        }
        else
            MouseOver(m.x, m.y, MouseFlagsFor(false, mods));
        break;
    }
    case EnterNotify:
        prevX = event.xcrossing.x;
        prevY = event.xcrossing.y;
        // Hovering would move the drag's reference point: a window that appears under the
        // pointer in the middle of a drag must not make the knob jump.
        if (MouseCapture() < 0 && !(event.xcrossing.state & (Button1Mask | Button3Mask)))
            MouseOver(prevX, prevY,
                      MouseFlagsFor(false, PlatformModifiersFor(event.xcrossing.state)));
        break;
    case LeaveNotify:
        // Only ordinary crossings end the hover; crossings caused by grabs, such as a menu's, do
        // not.
        if (event.xcrossing.mode == NotifyNormal)
            MouseOut();
        break;
    case KeyPress:
    case KeyRelease:
        HandleKey(event);
        break;
    case ClientMessage:
        // Only an own window registered for this message; the close itself happens in Idle.
        if (ownWindow && static_cast<unsigned long>(event.xclient.data.l[0]) == wmDelete)
            closeRequested = true;
        break;
    case DestroyNotify:
        // With the window at 0, Idle closes the view and ReleaseView does not try to destroy it
        // again.
        if (event.xdestroywindow.window == window)
            window = 0; // the host destroyed its parent window, and ours with it
        break;
    default:
        break;
    }
}

void IGraphicsX11::HandleButton(XEvent& event, bool press)
{
    const XButtonEvent& b = event.xbutton;
    prevX = b.x;
    prevY = b.y;
    const PlatformModifiers mods = PlatformModifiersFor(b.state);
    // Buttons 4 and 5 are the vertical wheel, up giving +1 and down -1. Buttons 6 and 7, and every
    // wheel release, are ignored.
    if (b.button >= Button4 && b.button <= 7)
    {
        if (!press || b.button > Button5)
            return;
        if (field.open)
            AcceptField();
        MouseWheel(b.x, b.y, MouseFlagsFor(false, mods), b.button == Button4 ? 1 : -1);
        return;
    }
    // Only the left and right buttons reach controls.
    if (b.button != Button1 && b.button != Button3)
        return;
    const bool right = b.button == Button3;
    // While the field is open, a click inside it only moves the caret (left press). Releases
    // outside are dropped, and a press outside accepts the text and goes on to the control.
    if (field.open)
    {
        if (field.rect.Contains(b.x, b.y))
        {
            if (press && !right)
                FieldClick(b.x);
            return;
        }
        if (!press)
            return;
        AcceptField(); // a click outside the field ends it, then goes where it was aimed
    }
    const IMouseFlags flags = MouseFlagsFor(right, mods);
    if (!press)
    {
        MouseUp(b.x, b.y, flags);
        return;
    }
    // The press counter looks at time, position and button; a second left press counts as a double
    // click, a right one never does.
    const int count = clicks.Press(b.time, b.x, b.y, static_cast<int>(b.button));
    // ShowPopupMenu sets this if MouseDown opens a menu, whose loop then consumes the button's
    // release.
    releaseTakenByMenu = false;
    if (count >= 2 && !right)
        MouseDoubleClick(b.x, b.y, flags);
    else
        MouseDown(b.x, b.y, flags);
    if (releaseTakenByMenu)
    {
        // The menu took the button's release; the control still gets it, so its gesture ends.
        releaseTakenByMenu = false;
        clicks.Reset();
        MouseUp(b.x, b.y, flags);
    }
}

void IGraphicsX11::HandleKey(XEvent& event)
{
    // At most 7 bytes are read, leaving room for the terminator written just below.
    char typed[8] = {0};
    KeySym keySym = NoSymbol;
    const int n = XLookupString(&event.xkey, typed, sizeof typed - 1, &keySym, nullptr);
    typed[n > 0 ? n : 0] = '\0';
    const unsigned int state = event.xkey.state;
    // Modifier keys report a modifier change on both press and release, except while the field
    // takes the keys.
    if (IsModifierKey(keySym))
    {
        if (!field.open)
            KeyDown(prevX, prevY, kEditorKeyModifiers);
        return;
    }
    if (event.type != KeyPress)
        return;
    if (field.open)
    {
        FieldKey(keySym, typed, state);
        return;
    }
    // Control with a letter goes to the shortcut callback first; an upper-case keysym is lowered,
    // so Ctrl+Shift+S asks for 's'. A shortcut that returns true takes the key.
    if ((state & ControlMask) && shortcut && keySym >= XK_a && keySym <= XK_z &&
        shortcut(static_cast<char>(keySym)))
        return;
    if ((state & ControlMask) && shortcut && keySym >= XK_A && keySym <= XK_Z &&
        shortcut(static_cast<char>(keySym - XK_A + XK_a)))
        return;

    uint32_t character = 0;
    // Keypad digits become ASCII digits, keysyms 0x20 to 0xFF are their own code, and Return,
    // Escape and Delete become 13, 27 and 127.
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        character = static_cast<uint32_t>('0' + (keySym - XK_KP_0));
    else if (keySym >= 0x20 && keySym <= 0xFF)
        character = static_cast<uint32_t>(keySym);
    else if (keySym == XK_Return || keySym == XK_KP_Enter)
        character = 13;
    else if (keySym == XK_Escape)
        character = 27;
    else if (keySym == XK_Delete)
        character = 127;
    else if (keySym == XK_BackSpace || keySym == XK_Tab)
        character = 8;
    const PlatformKey key = PlatformKeyFor(keySym);
    // A key that is neither a named platform key nor a character is dropped.
    if (key == PlatformKey::Other && character == 0)
        return; // function keys and the like spell no single character
    int code = 0;
    if (EditorKeyCode(key, character, &code))
        KeyDown(prevX, prevY, code);
}

// ---- Value-entry text field --------------------------------------------------------------

void IGraphicsX11::ShowTextEntry(IControl* control, const IText& style, const IRECT& rect,
                                 const char* text, IParam* param)
{
    // Only one field at a time; a second request while one is open is ignored.
    if (!control || field.open)
        return;
    // The base class records the entry first, so an off-screen view still has it.
    IGraphicsOffscreen::ShowTextEntry(control, style, rect, text, param);
    if (!window)
        return; // off screen: the field exists only as the record of the class beneath
    field.open = true;
    field.rect = rect;
    field.style = style;
    field.text = text ? text : "";
    field.anchor = 0;
    // With the anchor at 0 and the caret at the end, everything is selected.
    field.caret = field.text.size(); // all selected: typing replaces the value
    const int length = control->GetTextEntryLength();
    // The control's length limit is used when it is positive, otherwise the default.
    field.rules = TextEntryRulesFor(param, length > 0 ? length : kDefaultEntryLength);
    // Keyboard focus comes to the editor's window so typing reaches the field.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    PresentArea(field.rect, false);
}

void IGraphicsX11::EndTextEntry()
{
    CloseField();
}

void IGraphicsX11::CloseField()
{
    // The base's record is cleared even when no field was drawn, and the repaint then erases the
    // field from the pixmap.
    IGraphicsOffscreen::EndTextEntry();
    if (!field.open)
        return;
    field.open = false;
    RepaintAll();
}

void IGraphicsX11::AcceptField()
{
    if (!field.open)
        return;
    // The text is copied and the field marked closed before FinishTextEntry, so anything it
    // starts, such as a new entry, finds no open field and cannot change the text passed.
    const std::string text = field.text;
    field.open = false;
    FinishTextEntry(text.c_str());
    RepaintAll();
}

// Edits a copy and commits it only when the entry rules accept it; caret and anchor are byte
// indices. Returns false for keys it does not take, e.g. one that types nothing printable.
bool IGraphicsX11::FieldKey(unsigned long keySym, const char* typed, unsigned int state)
{
    std::string& t = field.text;
    const size_t from = std::min(field.caret, field.anchor);
    const size_t to = std::max(field.caret, field.anchor);
    const bool shift = (state & ShiftMask) != 0;
    std::string next = t;
    size_t caret = field.caret;
    switch (keySym)
    {
    case XK_Return:
    case XK_KP_Enter:
        AcceptField();
        return true;
    case XK_Escape:
        CloseField();
        return true;
    case XK_BackSpace:
    case XK_Delete:
        // A selection is deleted whole; otherwise Backspace removes the byte before the caret
        // (caret 3 removes index 2) and Delete the one after it.
        if (from != to)
            next.erase(from, to - from), caret = from;
        else if (keySym == XK_BackSpace && from > 0)
            next.erase(from - 1, 1), caret = from - 1;
        else if (keySym == XK_Delete && from < t.size())
            next.erase(from, 1), caret = from;
        break;
    case XK_Left:
    case XK_Right:
    case XK_Home:
    case XK_End:
        if (keySym == XK_Home)
            caret = 0;
        else if (keySym == XK_End)
            caret = t.size();
        else if (keySym == XK_Left)
            caret = (!shift && from != to) ? from : (caret > 0 ? caret - 1 : 0);
        else
            caret = (!shift && from != to) ? to : std::min(caret + 1, t.size());
        field.caret = caret;
        if (!shift)
            field.anchor = caret;
        PresentArea(field.rect, false);
        return true;
    default:
        if ((state & ControlMask) && (keySym == XK_a || keySym == XK_A))
        {
            field.anchor = 0;
            field.caret = t.size();
            PresentArea(field.rect, false);
            return true;
        }
        // Only a single printable byte without Control is typed, so multi-byte input is refused.
        if (!typed[0] || typed[1] || static_cast<unsigned char>(typed[0]) < 32 ||
            (state & ControlMask))
            return false;
        // The byte replaces the selection. Example: "12.5" fully selected and '3' typed gives "3"
        // with the caret at 1.
        next.replace(from, to - from, 1, typed[0]);
        caret = from + 1;
        break;
    }
    if (!TextEntryAccepts(field.rules, next))
        return true; // refused, as the formatter of a value field refuses it
    t = next;
    field.caret = field.anchor = caret;
    PresentArea(field.rect, false);
    return true;
}

void IGraphicsX11::FieldClick(int x)
{
    field.caret = field.anchor = FieldIndexAt(x);
    PresentArea(field.rect, false);
}

// The text is measured with the field's alignment to find where it begins, then the prefix's width
// is added. An empty text begins at the left, centre or right edge, according to the alignment.
int IGraphicsX11::FieldTextX(const std::string& prefix)
{
    IText style = field.style;
    int start = field.rect.L;
    if (!field.text.empty())
    {
        IRECT whole = field.rect;
        MeasureText(&style, field.text.c_str(), &whole);
        start = whole.L;
    }
    else if (style.align == IText::kAlignCenter)
        start = (field.rect.L + field.rect.R) / 2;
    else if (style.align == IText::kAlignFar)
        start = field.rect.R - 1;
    if (prefix.empty())
        return start;
    style.align = IText::kAlignNear;
    IRECT part(0, 0, 0, 0);
    MeasureText(&style, prefix.c_str(), &part);
    return start + part.W();
}

size_t IGraphicsX11::FieldIndexAt(int x)
{
    size_t best = 0;
    int bestDistance = -1;
    // Tries every boundary from 0 to the text's length; on a tie the earlier index wins, because
    // only a strictly smaller distance replaces the best.
    for (size_t i = 0; i <= field.text.size(); ++i)
    {
        const int d = std::abs(FieldTextX(field.text.substr(0, i)) - x);
        if (bestDistance < 0 || d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

void IGraphicsX11::DrawField()
{
    RasterIBitmap* bitmap = PaintBitmap();
    const IRECT& r = field.rect;
    // The alpha byte is forced to full, so the field is always opaque whatever its colours.
    const RasterPixel foreground = field.style.textEntryFGColor.Packed() | 0xFF000000u;
    RasterFillRect(bitmap, r.L, r.T, r.W(), r.H(),
                   field.style.textEntryBGColor.Packed() | 0xFF000000u, 1.0f, kRasterBlendCopy);
    const size_t from = std::min(field.caret, field.anchor);
    const size_t to = std::max(field.caret, field.anchor);
    if (from != to)
    {
        // The selection is the foreground colour at 30 % over the background, one pixel inside the
        // field's top and bottom.
        const int x0 = FieldTextX(field.text.substr(0, from));
        const int x1 = FieldTextX(field.text.substr(0, to));
        RasterFillRect(bitmap, x0, r.T + 1, x1 - x0, r.H() - 2, foreground, 0.3f, kRasterBlendCopy);
    }
    IText style = field.style;
    style.color = field.style.textEntryFGColor;
    IRECT textRect = r;
    DrawText(&style, field.text.c_str(), textRect);
    const int caretX = FieldTextX(field.text.substr(0, field.caret));
    RasterDrawLine(bitmap, caretX, r.T + 1, caretX, r.B - 2, foreground, 1.0f, kRasterBlendCopy);
}

// ---- Pop-up menu --------------------------------------------------------------------------

bool IGraphicsX11::ShowPopupMenu(IPopupMenu* menu, const IRECT& rect)
{
    if (!menu || menu->NItems() == 0)
        return false;
    // Without a window the off-screen behaviour applies.
    if (!window)
        return IGraphicsOffscreen::ShowPopupMenu(menu, rect);
    if (field.open)
        AcceptField();
    // Tells HandleButton that the menu loop took the release, so after MouseDown returns it sends
    // MouseUp itself.
    releaseTakenByMenu = true;
    const int chosen = RunMenu(menu, rect);
    if (chosen < 0)
        return false;
    menu->SetChosenItemIdx(chosen);
    return true;
}

// Returns the chosen item's index or -1. The loop reads this connection's events directly, so it
// blocks until the menu ends; other events are dropped.
int IGraphicsX11::RunMenu(IPopupMenu* menu, const IRECT& rect)
{
    IText style(12, kColorBlack, "DejaVu Sans", IText::kStyleNormal, IText::kAlignNear);
    const int n = menu->NItems();
    std::vector<std::string> titles;
    // The width is the largest of the minimum, the rectangle's width and the widest title plus
    // both paddings.
    int width = std::max(kMenuMinWidth, rect.W());
    for (int i = 0; i < n; ++i)
    {
        titles.push_back(MenuItemTitle(menu->GetPrefix() ? 1 : 0, i + 1, menu->GetItem(i)->text));
        IRECT m(0, 0, 0, 0);
        MeasureText(&style, titles.back().c_str(), &m);
        width = std::max(width, m.W() + 2 * kMenuPadding);
    }
    const int height = n * kMenuItemHeight + 2;
    int top = rect.B;
    // The box opens below the rectangle, or above it when it would pass the view's bottom.
    // Example: height 300, rect.B 280 and 5 items (82 pixels) give top = rect.T - 82, at least 0.
    if (top + height > Height())
        top = std::max(0, rect.T - height);
    const int left = std::max(0, std::min(rect.L, Width() - width));
    const IRECT box(left, top, left + width, top + height);
    auto itemAt = [&](int x, int y) {
        // Points outside the box, and separator or disabled rows, give -1.
        if (!box.Contains(x, y))
            return -1;
        const int i = (y - top - 1) / kMenuItemHeight;
        const int flags = menu->GetItem(i)->flags;
        return (flags & (IPopupMenu::kDisabled | IPopupMenu::kSeparator)) ? -1 : i;
    };
    auto draw = [&](int highlighted) {
        RasterIBitmap* bitmap = PaintBitmap();
        // A full-box fill in the border colour, then the inner fill, leaves a one-pixel border.
        RasterFillRect(bitmap, box.L, box.T, box.W(), box.H(), kMenuBorder.Packed(), 1.0f,
                       kRasterBlendCopy);
        RasterFillRect(bitmap, box.L + 1, box.T + 1, box.W() - 2, box.H() - 2,
                       kMenuBackground.Packed(), 1.0f, kRasterBlendCopy);
        for (int i = 0; i < n; ++i)
        {
            const int flags = menu->GetItem(i)->flags;
            const IRECT item(box.L + 1, top + 1 + i * kMenuItemHeight, box.R - 1,
                             top + 1 + (i + 1) * kMenuItemHeight);
            if (flags & IPopupMenu::kSeparator)
            {
                const int y = (item.T + item.B) / 2;
                RasterDrawLine(bitmap, item.L + 2, y, item.R - 3, y, kMenuDisabled.Packed(), 1.0f,
                               kRasterBlendCopy);
                continue;
            }
            if (i == highlighted)
                RasterFillRect(bitmap, item.L, item.T, item.W(), item.H(), kMenuHighlight.Packed(),
                               1.0f, kRasterBlendCopy);
            if (flags & IPopupMenu::kChecked)
                RasterFillRect(bitmap, item.L + 4, item.T + 5, 6, 6, kColorBlack.Packed(), 1.0f,
                               kRasterBlendCopy);
            IText s = style;
            s.color = (flags & IPopupMenu::kDisabled) ? kMenuDisabled : kColorBlack;
            // Items flagged as titles are indented 8 more pixels.
            IRECT textRect(item.L + kMenuPadding + ((flags & IPopupMenu::kTitle) ? 8 : 0),
                           item.T + 1, item.R, item.B);
            DrawText(&s, titles[static_cast<size_t>(i)].c_str(), textRect);
        }
        PresentArea(box, false);
        // The flush shows the menu at once, because the loop next blocks in XNextEvent.
        XFlush(display);
    };

    menuOpen = true;
    int highlighted = -1;
    int chosen = -1;
    bool moved = false;
    draw(highlighted);
    while (menuOpen && window && !connectionLost)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (connectionLost)
            break;
        if (event.type == MotionNotify)
        {
            moved = true;
            const int i = itemAt(event.xmotion.x, event.xmotion.y);
            if (i != highlighted)
                draw(highlighted = i);
        }
        else if (event.type == ButtonRelease && moved && event.xbutton.button <= Button3)
        {
            chosen = itemAt(event.xbutton.x, event.xbutton.y);
            if (chosen >= 0 || !box.Contains(event.xbutton.x, event.xbutton.y))
                break;
        }
        else if (event.type == ButtonPress && event.xbutton.button <= Button3)
        {
            // A press on an item or outside the box ends the menu; moved is cleared so the
            // matching release is never used.
            chosen = itemAt(event.xbutton.x, event.xbutton.y);
            if (chosen >= 0 || !box.Contains(event.xbutton.x, event.xbutton.y))
                moved = false, menuOpen = false; // the release of this press is dropped below
        }
        else if (event.type == KeyPress)
        {
            const KeySym keySym = XLookupKeysym(&event.xkey, 0);
            if (keySym == XK_Escape)
                break;
            // Enter picks the highlighted item; Escape cancels.
            if ((keySym == XK_Return || keySym == XK_KP_Enter) && highlighted >= 0)
            {
                chosen = highlighted;
                break;
            }
        }
        else if (event.type == ClientMessage || event.type == DestroyNotify)
        {
            // A close request or destruction is passed to HandleEvent and ends the menu, so Idle
            // can act on it.
            HandleEvent(event);
            break;
        }
    }
    menuOpen = false;
    // The click count is reset so the next press is not taken as a double click, and the repaint
    // erases the menu.
    clicks.Reset();
    if (window && !connectionLost)
        RepaintAll();
    return chosen;
}
