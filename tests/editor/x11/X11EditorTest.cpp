// SPDX-License-Identifier: MIT
// ZT Subra's editor in X11 windows on a private Xvfb: the picture, pointer and keys as the
// server delivers them, the value field, and the view's life (reopening, a server that dies,
// the timer after closing). A server that dies is X11LostServerTest.cpp.
// GoogleTest before Xlib, whose None macro it would otherwise meet.
#include <gtest/gtest.h>

#include "ICaptionControl.h"
#include "IGraphicsX11.h"
#include "IKnobMultiControl.h"
#include "Subra.h"
#include "SubraArt.h"
#include "X11WindowProbe.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <memory>

namespace
{

Window WindowOf(void* view)
{
    return static_cast<Window>(reinterpret_cast<uintptr_t>(view));
}

class X11Editor : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        art = new ArtFolder;
        subra_art::WriteSubraArt(*art);
        server = new XvfbServer;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        IGraphicsOffscreen::SetDefaultResourceFolder("");
        delete art;
        art = nullptr;
    }

    void SetUp() override
    {
        if (!server->Running())
            GTEST_SKIP() << "Xvfb is not installed";
        probe = XOpenDisplay(server->Display().c_str());
        ASSERT_NE(probe, nullptr);
        MakePlugin(plugin, editor);
    }
    void TearDown() override
    {
        plugin.reset();
        if (parent)
            XDestroyWindow(probe, parent);
        if (probe)
            XCloseDisplay(probe);
        parent = 0;
        probe = nullptr;
    }

    static void MakePlugin(std::unique_ptr<Subra>& p, IGraphicsX11*& e)
    {
        p = std::make_unique<Subra>(TestInstanceInfo{});
        e = dynamic_cast<IGraphicsX11*>(p->GetEditor());
        ASSERT_NE(e, nullptr);
        e->SetClock(0);
        p->Initialize();
        p->PushValuesToEditor();
    }

    /// A window of the test's own, as a host makes one to embed the editor in.
    Window MakeParent()
    {
        parent = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 10, 10, 500, 420, 0, 0, 0);
        XMapWindow(probe, parent);
        XSync(probe, False);
        return parent;
    }

    /// Lets the server deliver what the probe sent, then lets the editor handle it.
    void Pump()
    {
        XSync(probe, False);
        for (int i = 0; i < 5; ++i)
        {
            editor->Idle();
            usleep(2000);
        }
    }

    /// Sends a pointer event to the view as the server would deliver it; with pump false the
    /// editor does not see it until the next Pump, so events pile up as under load.
    void Pointer(int type, int x, int y, unsigned button, unsigned state, bool pump = true)
    {
        XEvent e{};
        // Button and motion events share their leading fields.
        XButtonEvent& b = e.xbutton;
        b.type = type;
        b.window = view;
        b.root = DefaultRootWindow(probe);
        b.x = x;
        b.y = y;
        b.state = state;
        b.time = clockMs;
        b.same_screen = True;
        if (type == MotionNotify)
            e.xmotion.is_hint = NotifyNormal;
        else
            b.button = button;
        XSendEvent(probe, view, False, 0, &e);
        if (pump)
            Pump();
    }
    void Button(int type, int x, int y, unsigned button, unsigned state = 0)
    {
        Pointer(type, x, y, button, state);
    }
    void Motion(int x, int y, unsigned state) { Pointer(MotionNotify, x, y, 0, state); }
    void Cross(int type, int x, int y, unsigned state)
    {
        XEvent e{};
        e.xcrossing.type = type;
        e.xcrossing.window = view;
        e.xcrossing.root = DefaultRootWindow(probe);
        e.xcrossing.x = x;
        e.xcrossing.y = y;
        e.xcrossing.mode = NotifyNormal;
        e.xcrossing.state = state;
        e.xcrossing.same_screen = True;
        XSendEvent(probe, view, False, 0, &e);
        Pump();
    }
    void Click(int x, int y)
    {
        clockMs += 1000; // far from any earlier click
        Button(ButtonPress, x, y, Button1);
        Button(ButtonRelease, x, y, Button1, Button1Mask);
    }
    void Key(KeySym sym, unsigned state = 0)
    {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.window = view;
        e.xkey.root = DefaultRootWindow(probe);
        e.xkey.keycode = XKeysymToKeycode(probe, sym);
        e.xkey.state = state;
        e.xkey.same_screen = True;
        XSendEvent(probe, view, False, 0, &e);
        Pump();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Key(c == '.' ? XK_period : c == '-' ? XK_minus : static_cast<KeySym>(c));
    }

    void Open(bool embedded)
    {
        void* v = editor->OpenEditorView(
            embedded ? reinterpret_cast<void*>(static_cast<uintptr_t>(MakeParent())) : nullptr);
        ASSERT_NE(v, nullptr) << editor->Error();
        view = WindowOf(v);
    }

    bool Viewable(Window w) { return x11_probe::WaitViewable(probe, w); }

    /// Pixels on screen that differ from the paint bitmap.
    int ScreenDifferences(Window w)
    {
        return x11_probe::PictureDifferences(probe, w, *editor->PaintBitmap(), editor->Width(),
                                             editor->Height());
    }

    IKnobMultiControl* Knob(int param) const
    {
        return subra_art::ControlFor<IKnobMultiControl>(editor, param);
    }
    IRECT FieldRect(int param) const
    {
        return subra_art::ControlFor<ICaptionControl>(editor, param)->GetRECT();
    }
    double Value(int param) const { return plugin->GetParam(param)->Value(); }

    static ArtFolder* art;
    static XvfbServer* server;
    Display* probe = nullptr;
    Window parent = 0;
    Window view = 0;
    Time clockMs = 100000;
    std::unique_ptr<Subra> plugin;
    IGraphicsX11* editor = nullptr;
};

ArtFolder* X11Editor::art = nullptr;
XvfbServer* X11Editor::server = nullptr;

TEST_F(X11Editor, FirstPictureShowsWithoutTheEditorEverRunning)
{
    for (bool embedded : {false, true})
    {
        Open(embedded);
        if (embedded)
        {
            Window root, up, *children = nullptr;
            unsigned int n = 0;
            ASSERT_TRUE(XQueryTree(probe, view, &root, &up, &children, &n));
            XFree(children);
            EXPECT_EQ(up, parent);
        }
        // No Idle: the server shows the picture on its own.
        ASSERT_TRUE(Viewable(view));
        EXPECT_EQ(ScreenDifferences(view), 0) << "embedded " << embedded;
        editor->CloseEditorView();
        EXPECT_FALSE(editor->IsOpen());
    }
}

TEST_F(X11Editor, PointerEventsMoveTheControlsAsTheEditorWould)
{
    std::unique_ptr<Subra> twin;
    IGraphicsX11* twinEditor = nullptr;
    MakePlugin(twin, twinEditor);
    Open(true);

    // A drag on a knob: the same value as the editor reached directly.
    const IRECT k = Knob(Subra::kPhantomMix)->GetRECT();
    twinEditor->MouseDown(k.L + 5, k.T + 40, IMouseFlags(true));
    twinEditor->MouseDrag(k.L + 5, k.T + 10, IMouseFlags(true));
    twinEditor->MouseUp(k.L + 5, k.T + 10, IMouseFlags(true));
    const double dragged = twin->GetParam(Subra::kPhantomMix)->Value();
    ASSERT_NE(dragged, Value(Subra::kPhantomMix));
    clockMs += 1000;
    Button(ButtonPress, k.L + 5, k.T + 40, Button1);
    Cross(EnterNotify, 300, 200, 0); // as when the window maps under a resting pointer
    Motion(k.L + 5, k.T + 25, Button1Mask);
    Motion(k.L + 5, k.T + 10, Button1Mask);
    Button(ButtonRelease, k.L + 5, k.T + 10, Button1, Button1Mask);
    EXPECT_DOUBLE_EQ(Value(Subra::kPhantomMix), dragged);
    EXPECT_EQ(plugin->GestureBegins(), std::vector<int>{Subra::kPhantomMix});
    EXPECT_EQ(plugin->GestureEnds(), std::vector<int>{Subra::kPhantomMix});

    // Motion piled up behind the release is not part of the drag: the drag ends where the
    // button was let go.
    twinEditor->MouseDown(k.L + 5, k.T + 40, IMouseFlags(true));
    twinEditor->MouseDrag(k.L + 5, k.T + 5, IMouseFlags(true));
    twinEditor->MouseUp(k.L + 5, k.T + 5, IMouseFlags(true));
    const double draggedFurther = twin->GetParam(Subra::kPhantomMix)->Value();
    ASSERT_NE(draggedFurther, dragged);
    clockMs += 1000;
    Button(ButtonPress, k.L + 5, k.T + 40, Button1);
    Pointer(MotionNotify, k.L + 5, k.T + 20, 0, Button1Mask, false);
    Pointer(MotionNotify, k.L + 5, k.T + 5, 0, Button1Mask, false);
    Pointer(ButtonRelease, k.L + 5, k.T + 5, Button1, Button1Mask, false);
    Pointer(MotionNotify, 5, 5, 0, 0, false);
    Pump();
    EXPECT_DOUBLE_EQ(Value(Subra::kPhantomMix), draggedFurther);

    // Two quick presses in place are a double click: the knob goes back to its default.
    clockMs += 1000;
    Button(ButtonPress, k.L + 20, k.T + 20, Button1);
    Button(ButtonRelease, k.L + 20, k.T + 20, Button1, Button1Mask);
    clockMs += 150;
    Button(ButtonPress, k.L + 20, k.T + 20, Button1);
    Button(ButtonRelease, k.L + 20, k.T + 20, Button1, Button1Mask);
    EXPECT_DOUBLE_EQ(Value(Subra::kPhantomMix), plugin->GetParam(Subra::kPhantomMix)->GetDefault());

    // A click on a check box flips it; the picture follows at the next timer tick.
    ASSERT_EQ(Value(Subra::kMonoOut), 0.0);
    Click(390, 191);
    EXPECT_EQ(Value(Subra::kMonoOut), 1.0);
    usleep(100000);
    Pump();
    EXPECT_EQ(ScreenDifferences(view), 0);
}

TEST_F(X11Editor, ValueFieldTakesWhatItsFormatterAllows)
{
    struct Case
    {
        const char* what;
        std::vector<KeySym> keys;
        bool open;    // still open after the keys
        double value; // of PhantomFreq afterwards (default 20)
    };
    const Case cases[] = {
        {"digits and return", {XK_8, XK_7, XK_period, XK_5, XK_Return}, false, 87.5},
        {"letters refused", {XK_4, XK_x, XK_e, XK_2, XK_KP_Enter}, false, 42.0},
        {"ninth character refused",
         {XK_1, XK_2, XK_3, XK_period, XK_0, XK_0, XK_0, XK_0, XK_9, XK_Return},
         false,
         123.0},
        {"backspace", {XK_9, XK_9, XK_BackSpace, XK_Return}, false, 9.0},
        {"escape discards", {XK_9, XK_9, XK_Escape}, false, 20.0},
        {"left, then typing inserts", {XK_End, XK_Left, XK_Left, XK_7, XK_Return}, false, 207.0},
        {"half typed", {XK_3, XK_3}, true, 20.0},
    };
    for (const Case& c : cases)
    {
        // A fresh plugin and connection for every case.
        TearDown();
        SetUp();
        Open(false);
        const IRECT f = FieldRect(Subra::kPhantomFreq);
        Click(f.L + 3, f.T + 3);
        ASSERT_TRUE(editor->TextFieldOpen()) << c.what;
        for (KeySym k : c.keys)
            Key(k);
        EXPECT_EQ(editor->TextFieldOpen(), c.open) << c.what;
        if (c.open)
        {
            // Closing the view discards what was typed.
            editor->CloseEditorView();
            EXPECT_FALSE(editor->TextFieldOpen()) << c.what;
            EXPECT_FALSE(editor->TextEntryOpen()) << c.what;
        }
        EXPECT_DOUBLE_EQ(Value(Subra::kPhantomFreq), c.value) << c.what;
    }
}

TEST_F(X11Editor, AClickOutsideTheFieldAcceptsIt)
{
    Open(false);
    const IRECT f = FieldRect(Subra::kSubMix);
    Click(f.L + 3, f.T + 3);
    ASSERT_TRUE(editor->TextFieldOpen());
    Type("12");
    Click(5, 5); // on the background
    EXPECT_FALSE(editor->TextFieldOpen());
    EXPECT_DOUBLE_EQ(Value(Subra::kSubMix), 12.0);
}

TEST_F(X11Editor, ReopeningAHundredTimesLeavesNothingBehind)
{
    for (int i = 0; i < 100; ++i)
    {
        const bool embedded = i % 2 == 1;
        void* v = editor->OpenEditorView(embedded ? reinterpret_cast<void*>(static_cast<uintptr_t>(
                                                        parent ? parent : MakeParent()))
                                                  : nullptr);
        ASSERT_NE(v, nullptr) << i << ": " << editor->Error();
        EXPECT_EQ(editor->OpenEditorView(nullptr), v) << "an open view is returned again";
        EXPECT_TRUE(editor->Idle());
        editor->CloseEditorView();
        ASSERT_FALSE(editor->IsOpen());
    }
    // The windows are gone from the server, not only from the editor.
    Window root, up, *children = nullptr;
    unsigned int n = 0;
    ASSERT_TRUE(XQueryTree(probe, parent, &root, &up, &children, &n));
    XFree(children);
    EXPECT_EQ(n, 0u);
}

TEST_F(X11Editor, ClosingAfterTheHostDestroyedTheParentEndsQuietly)
{
    // Hosts often destroy their window first and close the editor right after, before the
    // editor has heard of it: the server refuses the requests that still name the editor's
    // window, and that must not end the host.
    Open(true);
    plugin->GetParam(Subra::kSubMix)->SetValueClamped(40.0);
    plugin->HandleParamChange(Subra::kSubMix);
    XDestroyWindow(probe, parent);
    parent = 0;
    XSync(probe, False);
    editor->CloseEditorView();
    EXPECT_FALSE(editor->IsOpen());
    // The editor opens again afterwards, in a new parent.
    Open(true);
    EXPECT_TRUE(editor->Idle());
}

TEST_F(X11Editor, NothingRunsAfterTheViewCloses)
{
    Open(false);
    editor->CloseEditorView();
    // A change from the host leaves the control dirty: no timer paints it any more.
    plugin->GetParam(Subra::kSubMix)->SetValueClamped(10.0);
    plugin->HandleParamChange(Subra::kSubMix);
    EXPECT_FALSE(editor->Idle());
    EXPECT_TRUE(Knob(Subra::kSubMix)->NeedsRedraw());
    // The editor is destroyed with the plugin while closed, then again while open.
    plugin.reset();
    MakePlugin(plugin, editor);
    Open(false);
    plugin.reset();
    XSync(probe, False);
    XWindowAttributes a;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    EXPECT_FALSE(XGetWindowAttributes(probe, view, &a)) << "the window went with the editor";
    XSetErrorHandler(nullptr);
}

} // namespace
