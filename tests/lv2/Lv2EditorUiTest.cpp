// SPDX-License-Identifier: MIT
// The bundle's editor UI as an LV2 host drives it, on a private Xvfb: the test loads the built
// UI module from the bundle, embeds it in a window of its own or lets it open one, moves the
// real pointer through the XTest extension and plays the host's port events. What the window
// shows is compared with the plugin's editor painting off screen with the same values.
// GoogleTest before Xlib, whose None macro it would otherwise meet.
#include <gtest/gtest.h>

#include "../subra-render/TempDir.h"
#include "IBitmapControlAnim2.h"
#include "IGraphicsX11.h"
#include "IKnobMultiControl.h"
#include "IToggleButtonControl.h"
#include "Lv2EditorUiDescription.h"
#include "Subra.h"
#include "SubraArt.h"
#include "X11WindowProbe.h"
#include "XvfbServer.h"

#include <lv2/ui/ui.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::string kBundle = SUBRA_LV2_BUNDLE;
const std::string kModule = kBundle + "/" + SUBRA_LV2_UI_BINARY;
const std::string kResources = kBundle + "/" + SUBRA_LV2_RESOURCE_FOLDER;
const char* const kStereo = "urn:tarnwig:zt-subra:stereo";
const char* const kMono = "urn:tarnwig:zt-subra:mono";

Window WindowOf(const void* widget)
{
    return static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
}

/// What the host heard from the UI, in order.
struct HostCall
{
    enum Kind
    {
        kWrite,
        kGrab,
        kRelease
    } kind;
    uint32_t port;
    float value; // writes only
};

/// The plugin's editor off screen, with the UI's resources and the clock held still: what the
/// UI's window must show for the same values.
struct ReferenceEditor
{
    ReferenceEditor()
    {
        plugin = std::make_unique<Subra>(TestInstanceInfo{});
        editor = dynamic_cast<IGraphicsX11*>(plugin->GetEditor());
        editor->SetClock(0);
        plugin->Initialize();
        plugin->PushValuesToEditor();
        editor->PaintAll();
    }
    /// The host sets a parameter, as the UI takes a port event.
    void HostSets(int param, float value)
    {
        IParam* p = plugin->GetParam(param);
        p->SetValueClamped(value);
        editor->ValueFromHost(param, p->Value(), false);
        plugin->HandleParamChange(param);
        editor->RunTimer();
    }
    /// The animated logo: its frame depends on when the window painted it.
    IRECT Logo() const
    {
        for (int i = 0; i < editor->NControls(); ++i)
            if (auto* c = dynamic_cast<IBitmapControlAnim2*>(editor->GetControl(i)))
                return c->GetRECT();
        return IRECT();
    }
    IRECT ControlRect(int param) const
    {
        if (auto* knob = subra_art::ControlFor<IKnobMultiControl>(editor, param))
            return knob->GetRECT();
        return subra_art::ControlFor<IToggleButtonControl>(editor, param)->GetRECT();
    }

    std::unique_ptr<Subra> plugin;
    IGraphicsX11* editor = nullptr;
};

class Lv2EditorUiHost : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new XvfbServer;
        // Loaded once and kept, as hosts keep UI modules: the editor's caches live as long as
        // the module.
        module = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module)
        {
            using Entry = const LV2UI_Descriptor* (*)(uint32_t);
            if (auto entry = reinterpret_cast<Entry>(dlsym(module, "lv2ui_descriptor")))
                descriptor = entry(0);
        }
        IGraphicsOffscreen::SetDefaultResourceFolder(kResources);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        IGraphicsOffscreen::SetDefaultResourceFolder("");
    }

    void SetUp() override
    {
        ASSERT_NE(module, nullptr) << dlerror();
        ASSERT_NE(descriptor, nullptr);
        if (!server->Running())
            GTEST_SKIP() << "Xvfb is not installed";
        probe = XOpenDisplay(server->Display().c_str());
        ASSERT_NE(probe, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(probe, &event, &error, &major, &minor));
        root = DefaultRootWindow(probe);
        PointerAway();
        parent = XCreateSimpleWindow(probe, root, 10, 10, 500, 420, 0, 0, 0);
        XMapWindow(probe, parent);
        XSync(probe, False);
    }
    void TearDown() override
    {
        Cleanup();
        if (probe)
        {
            if (parent)
                XDestroyWindow(probe, parent);
            XCloseDisplay(probe);
        }
        probe = nullptr;
        parent = 0;
    }

    /// Instantiates the UI as a host does: ui:parent when embedded, ui:resize, ui:touch and
    /// the idle interface, and a write function that records.
    LV2UI_Handle Instantiate(const char* plugin, bool embedded,
                             const std::string& bundle = kBundle + "/")
    {
        resizeFeature = {this, [](LV2UI_Feature_Handle h, int w, int hgt) {
                             static_cast<Lv2EditorUiHost*>(h)->resizes.push_back({w, hgt});
                             return 0;
                         }};
        touchFeature = {this, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                            static_cast<Lv2EditorUiHost*>(h)->calls.push_back(
                                {grabbed ? HostCall::kGrab : HostCall::kRelease, port, 0.0f});
                        }};
        const LV2_Feature parentF = {LV2_UI__parent,
                                     reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
        const LV2_Feature resizeF = {LV2_UI__resize, &resizeFeature};
        const LV2_Feature touchF = {LV2_UI__touch, &touchFeature};
        const LV2_Feature idleF = {LV2_UI__idleInterface, nullptr};
        const LV2_Feature* features[] = {&resizeF, &touchF, &idleF, embedded ? &parentF : nullptr,
                                         nullptr};
        widget = nullptr;
        handle = descriptor->instantiate(descriptor, plugin, bundle.c_str(),
                                         &Lv2EditorUiHost::Write, this, &widget, features);
        return handle;
    }
    void Cleanup()
    {
        if (handle)
            descriptor->cleanup(handle);
        handle = nullptr;
    }
    static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer)
    {
        auto* self = static_cast<Lv2EditorUiHost*>(controller);
        EXPECT_EQ(size, sizeof(float));
        EXPECT_EQ(format, 0u);
        self->calls.push_back({HostCall::kWrite, port, *static_cast<const float*>(buffer)});
    }

    int Idle()
    {
        auto* idle = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        return idle->idle(handle);
    }
    const LV2UI_Show_Interface* ShowInterface() const
    {
        return static_cast<const LV2UI_Show_Interface*>(
            descriptor->extension_data(LV2_UI__showInterface));
    }
    /// Lets the server deliver what the probe did, and the UI handle and paint it over a few
    /// of its frames.
    void Pump(int ms = 120)
    {
        XSync(probe, False);
        for (int t = 0; t < ms && handle; t += 5)
        {
            Idle();
            usleep(5000);
        }
    }
    void PortEvent(uint32_t port, float value, uint32_t format = 0)
    {
        descriptor->port_event(handle, port, sizeof value, format, &value);
    }

    // The real pointer, moved and pressed through the server's input path.
    void PointerAt(Window w, int x, int y)
    {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(probe, w, root, x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(probe, -1, rx, ry, CurrentTime);
        Pump(20);
    }
    void PointerAway()
    {
        XTestFakeMotionEvent(probe, -1, 635, 475, CurrentTime);
        XSync(probe, False);
    }
    void LeftButton(bool down)
    {
        XTestFakeButtonEvent(probe, 1, down, CurrentTime);
        Pump(20);
    }

    bool Viewable(Window w) { return x11_probe::WaitViewable(probe, w); }
    /// Instantiates the stereo UI in the parent and lets it settle; its window, or 0 when it
    /// does not show.
    Window Embed()
    {
        if (!Instantiate(kStereo, true) || !Viewable(WindowOf(widget)))
            return 0;
        Pump();
        return WindowOf(widget);
    }
    /// Calls idle until it reports the window gone (at most half a second); its last answer.
    int IdleUntilGone()
    {
        int idle = 0;
        for (int i = 0; i < 100 && idle == 0; ++i, usleep(5000))
            idle = Idle();
        return idle;
    }
    bool Exists(Window w)
    {
        XSync(probe, False);
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XWindowAttributes a;
        const bool exists = XGetWindowAttributes(probe, w, &a) != 0;
        XSetErrorHandler(previous);
        return exists;
    }
    std::vector<Window> Children(Window w)
    {
        Window r, up, *children = nullptr;
        unsigned int n = 0;
        std::vector<Window> list;
        if (XQueryTree(probe, w, &r, &up, &children, &n))
            list.assign(children, children + n);
        XFree(children);
        return list;
    }
    /// The top-level window named name, or 0.
    Window TopLevelNamed(const std::string& name)
    {
        for (Window w : Children(root))
        {
            char* title = nullptr;
            const bool match = XFetchName(probe, w, &title) && title && name == title;
            XFree(title);
            if (match)
                return w;
        }
        return 0;
    }

    /// Pixels of window w that differ from the reference's picture: inside `within` when it is
    /// given, everywhere but the animated logo otherwise.
    int Differences(Window w, const ReferenceEditor& ref, const IRECT& within = IRECT())
    {
        return x11_probe::PictureDifferences(probe, w, *ref.editor->PaintBitmap(),
                                             ref.editor->Width(), ref.editor->Height(), within,
                                             within.W() > 0 ? IRECT() : ref.Logo());
    }

    static XvfbServer* server;
    static void* module;
    static const LV2UI_Descriptor* descriptor;
    Display* probe = nullptr;
    Window root = 0;
    Window parent = 0;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2UI_Resize resizeFeature{};
    LV2UI_Touch touchFeature{};
    std::vector<HostCall> calls;
    std::vector<std::pair<int, int>> resizes;
};

XvfbServer* Lv2EditorUiHost::server = nullptr;
void* Lv2EditorUiHost::module = nullptr;
const LV2UI_Descriptor* Lv2EditorUiHost::descriptor = nullptr;

// First in this file: the module's bitmap cache keeps what a successful instance loaded, so a
// bundle without artwork shows only in a process where none has opened yet.
TEST_F(Lv2EditorUiHost, RefusesWhatItCannotShowAndStaysUsable)
{
    TempDir bare;
    std::filesystem::create_directories(bare.File(SUBRA_LV2_RESOURCE_FOLDER));
    std::ofstream(bare.File(SUBRA_LV2_RESOURCE_FOLDER "/dummy.txt")) << "marker\n";
    const Window gone = XCreateSimpleWindow(probe, root, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(probe, gone);
    XSync(probe, False);

    const struct
    {
        const char* what;
        const char* plugin;
        std::string bundle;
        bool embedded;
        Window parentWindow;
    } cases[] = {
        {"bundle without artwork", kStereo, bare.Path() + "/", true, parent},
        {"bundle path that does not exist", kStereo, "/nonexistent/ZT-Subra.lv2/", true, parent},
        {"empty bundle path", kStereo, "", false, parent},
        {"plugin of another bundle", "urn:tarnwig:zt-subra:quad", kBundle + "/", true, parent},
        {"parent window that is gone", kStereo, kBundle + "/", true, gone},
    };
    for (const auto& c : cases)
    {
        const Window keep = parent;
        parent = c.parentWindow;
        EXPECT_EQ(Instantiate(c.plugin, c.embedded, c.bundle), nullptr) << c.what;
        parent = keep;
        EXPECT_EQ(widget, nullptr) << c.what;
    }
    EXPECT_TRUE(Children(parent).empty()) << "a refused UI leaves no window behind";

    // No display to open: refused too.
    const std::string display = server->Display();
    setenv("DISPLAY", ":59999", 1);
    EXPECT_EQ(Instantiate(kStereo, true), nullptr);
    setenv("DISPLAY", display.c_str(), 1);

    // The refusals left nothing that keeps a good bundle from opening.
    ASSERT_NE(Instantiate(kStereo, true), nullptr);
    EXPECT_NE(widget, nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Lv2EditorUiHost, DescriptorOffersExactlyTheInterfacesTheBundleLists)
{
    EXPECT_STREQ(descriptor->URI, Lv2EditorUiUri("urn:tarnwig:zt-subra").c_str());
    using Entry = const LV2UI_Descriptor* (*)(uint32_t);
    EXPECT_EQ(reinterpret_cast<Entry>(dlsym(module, "lv2ui_descriptor"))(1), nullptr);
    const Lv2UiEntry listed = Lv2EditorUiEntry("urn:tarnwig:zt-subra", SUBRA_LV2_UI_BINARY);
    EXPECT_EQ(listed.binary, SUBRA_LV2_UI_BINARY);
    for (const std::string& uri : listed.extensionData)
        EXPECT_NE(descriptor->extension_data(uri.c_str()), nullptr) << uri;
    for (const char* uri : {LV2_UI__resize, LV2_UI__portMap, "urn:nothing"})
        EXPECT_EQ(descriptor->extension_data(uri), nullptr) << uri;
    // The module shows the host nothing but its entry point.
    EXPECT_EQ(dlsym(module, "_ZN11Lv2EditorUi4IdleEv"), nullptr);
}

TEST_F(Lv2EditorUiHost, EmbeddedInTheParentItPaintsTheEditor)
{
    ASSERT_NE(Instantiate(kStereo, true), nullptr);
    const Window view = WindowOf(widget);
    ASSERT_NE(view, 0u);
    Window r, up, *children = nullptr;
    unsigned int n = 0;
    ASSERT_TRUE(XQueryTree(probe, view, &r, &up, &children, &n));
    XFree(children);
    EXPECT_EQ(up, parent);
    EXPECT_EQ(resizes,
              (std::vector<std::pair<int, int>>{{Subra::kEditorWidth, Subra::kEditorHeight}}));

    // Right before the host ever calls idle, and still right after.
    ASSERT_TRUE(Viewable(view));
    const ReferenceEditor reference;
    EXPECT_EQ(Differences(view, reference), 0);
    Pump();
    EXPECT_EQ(Idle(), 0);
    EXPECT_EQ(Differences(view, reference), 0);
    EXPECT_TRUE(calls.empty()) << "opening tells the host nothing";
}

TEST_F(Lv2EditorUiHost, KnobDragReachesTheControlPortBetweenTouches)
{
    const Window view = Embed();
    ASSERT_NE(view, 0u);

    // The same drag on the editor itself tells what the parameter must hold.
    ReferenceEditor twin;
    const IRECT k = twin.ControlRect(Subra::kPhantomMix);
    const int x = k.L + 20;
    const int ys[] = {k.T + 40, k.T + 30, k.T + 20, k.T + 10};
    twin.editor->MouseDown(x, ys[0], IMouseFlags(true));
    for (int y : {ys[1], ys[2], ys[3]})
        twin.editor->MouseDrag(x, y, IMouseFlags(true));
    twin.editor->MouseUp(x, ys[3], IMouseFlags(true));
    const float dragged = static_cast<float>(twin.plugin->GetParam(Subra::kPhantomMix)->Value());
    ASSERT_NE(dragged, static_cast<float>(twin.plugin->GetParam(Subra::kPhantomMix)->GetDefault()));

    PointerAt(view, x, ys[0]);
    LeftButton(true);
    for (int y : {ys[1], ys[2], ys[3]})
        PointerAt(view, x, y);
    LeftButton(false);

    const uint32_t port = Subra::kPhantomMix; // port i is parameter i
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, HostCall::kGrab);
    EXPECT_EQ(calls.back().kind, HostCall::kRelease);
    for (size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].port, port) << i;
        if (i > 0 && i + 1 < calls.size())
        {
            EXPECT_EQ(calls[i].kind, HostCall::kWrite) << i;
        }
    }
    EXPECT_EQ(calls[calls.size() - 2].value, dragged);

    // And the window shows the knob where the editor put it.
    twin.editor->RunTimer();
    PointerAway();
    Pump();
    EXPECT_EQ(Differences(view, twin), 0);
}

TEST_F(Lv2EditorUiHost, PortEventsMoveTheControlsAndAreNotWrittenBack)
{
    const Window view = Embed();
    ASSERT_NE(view, 0u);
    ReferenceEditor reference;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const uint32_t latencyPort = Subra::kNumParams;

    const struct
    {
        const char* what;
        uint32_t port;
        float value;
        uint32_t format;
        int param;        // the parameter that changes, or -1 when the event is ignored
        int changedParam; // the parameter whose control's picture must change
    } cases[] = {
        {"knob", Subra::kSubMix, 70.0f, 0, Subra::kSubMix, Subra::kSubMix},
        {"beyond the range", Subra::kOutGain, 40.0f, 0, Subra::kOutGain, Subra::kOutGain},
        {"check box", Subra::kMonoOut, 1.0f, 0, Subra::kMonoOut, Subra::kMonoOut},
        {"switch that grays a knob", Subra::kAdaptivePhant, 1.0f, 0, Subra::kAdaptivePhant,
         Subra::kPhantomFreq},
        {"not a number", Subra::kSubMix, nan, 0, -1, -1},
        {"latency output", latencyPort, 1000.0f, 0, -1, -1},
        {"not a float", Subra::kPhantomMix, 90.0f, 1, -1, -1},
    };
    const ReferenceEditor defaults;
    for (const auto& c : cases)
    {
        PortEvent(c.port, c.value, c.format);
        Pump();
        if (c.param >= 0)
        {
            reference.HostSets(c.param, c.value);
            const IRECT control = reference.ControlRect(c.changedParam);
            EXPECT_GT(Differences(view, defaults, control), 0)
                << c.what << ": the control did not move";
        }
        EXPECT_EQ(Differences(view, reference), 0) << c.what;
    }
    EXPECT_TRUE(calls.empty()) << "a host's value came back as a write";
}

TEST_F(Lv2EditorUiHost, ShowOpensAWindowOfItsOwnAndHideClosesIt)
{
    ASSERT_NE(Instantiate(kMono, false), nullptr);
    EXPECT_EQ(widget, nullptr) << "no window before show";
    EXPECT_TRUE(resizes.empty());
    const LV2UI_Show_Interface* show = ShowInterface();
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(show->show(handle), 0) << round;
        EXPECT_EQ(show->show(handle), 0) << "showing a shown window";
        const Window window = TopLevelNamed("ZT Subra (Mono)");
        ASSERT_NE(window, 0u) << round;
        ASSERT_TRUE(Viewable(window));
        EXPECT_EQ(Differences(window, ReferenceEditor()), 0);
        EXPECT_EQ(Idle(), 0);
        EXPECT_EQ(show->hide(handle), 0);
        EXPECT_FALSE(Exists(window));
        EXPECT_NE(Idle(), 0) << "idle reports the window gone";
    }

    // The user closes the window through the window manager's request.
    ASSERT_EQ(show->show(handle), 0);
    const Window window = TopLevelNamed("ZT Subra (Mono)");
    ASSERT_NE(window, 0u);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(probe, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(probe, "WM_DELETE_WINDOW", False));
    XSendEvent(probe, window, False, 0, &e);
    XSync(probe, False);
    EXPECT_NE(IdleUntilGone(), 0);
    EXPECT_FALSE(Exists(window));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Lv2EditorUiHost, ParentGoingAwayEndsTheViewAndItsGesture)
{
    const Window view = Embed();
    ASSERT_NE(view, 0u);
    const IRECT k = ReferenceEditor().ControlRect(Subra::kSubMix);
    PointerAt(view, k.L + 20, k.T + 30);
    LeftButton(true);
    PointerAt(view, k.L + 20, k.T + 20);
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(calls.front().kind, HostCall::kGrab);

    // The host closes its window under the user's drag.
    XDestroyWindow(probe, parent);
    parent = 0;
    XSync(probe, False);
    EXPECT_NE(IdleUntilGone(), 0) << "idle reports the view gone";
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, HostCall::kRelease) << "the gesture ends with the view";
    EXPECT_EQ(calls.back().port, static_cast<uint32_t>(Subra::kSubMix));
    // Letting go afterwards ends nothing twice.
    const size_t heard = calls.size();
    LeftButton(false);
    Cleanup();
    EXPECT_EQ(calls.size(), heard);

    // A host that cleans up right after destroying its window, before any idle call.
    parent = XCreateSimpleWindow(probe, root, 10, 10, 500, 420, 0, 0, 0);
    XMapWindow(probe, parent);
    XSync(probe, False);
    ASSERT_NE(Instantiate(kStereo, true), nullptr);
    PortEvent(Subra::kSubMix, 40.0f);
    XDestroyWindow(probe, parent);
    parent = 0;
    XSync(probe, False);
    Cleanup();
    EXPECT_EQ(calls.size(), heard);
}

TEST_F(Lv2EditorUiHost, OpeningAndClosingAHundredTimesLeavesNothingBehind)
{
    const size_t topLevels = Children(root).size();
    for (int i = 0; i < 100; ++i)
    {
        const bool embedded = i % 2 == 0;
        ASSERT_NE(Instantiate(i % 3 == 0 ? kMono : kStereo, embedded), nullptr) << i;
        if (!embedded)
        {
            ASSERT_EQ(ShowInterface()->show(handle), 0) << i;
        }
        PortEvent(Subra::kSubMix, static_cast<float>(i));
        EXPECT_EQ(Idle(), 0) << i;
        // Cleaned up while shown: the window goes with the UI.
        Cleanup();
    }
    XSync(probe, False);
    EXPECT_TRUE(Children(parent).empty());
    EXPECT_EQ(Children(root).size(), topLevels);
    EXPECT_TRUE(calls.empty());
}

} // namespace
