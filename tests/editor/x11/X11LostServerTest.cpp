// SPDX-License-Identifier: MIT
// The X server goes away under an open editor. Xlib keeps the memory of a connection that
// failed (its display structure survives XCloseDisplay), so this runs in a program of its own
// whose leak check leaves Xlib's connection records aside; the editor's own memory is still
// checked, and every other X11 test keeps the full check.
#include <gtest/gtest.h>

#include "IGraphicsX11.h"
#include "SubraArt.h"
#include "XvfbServer.h"

#include <memory>
#include <unistd.h>

namespace
{

TEST(X11LostServer, AServerThatGoesAwayEndsTheViewWithAnError)
{
    XvfbServer doomed;
    if (!doomed.Running())
        GTEST_SKIP() << "Xvfb is not installed";
    ArtFolder art;
    subra_art::WriteSubraArt(art);
    auto plugin = std::make_unique<Subra>(TestInstanceInfo{});
    auto* editor = dynamic_cast<IGraphicsX11*>(plugin->GetEditor());
    ASSERT_NE(editor, nullptr);
    plugin->Initialize();
    plugin->PushValuesToEditor();
    void* v = editor->OpenEditorView(nullptr);
    ASSERT_NE(v, nullptr) << editor->Error();
    EXPECT_TRUE(editor->Idle());
    doomed.Stop();
    bool open = true;
    for (int i = 0; i < 50 && open; ++i)
    {
        // The timer keeps asking to paint; the server is gone.
        plugin->GetParam(Subra::kSubMix)->SetValueClamped(i);
        plugin->HandleParamChange(Subra::kSubMix);
        open = editor->Idle();
        usleep(45000);
    }
    EXPECT_FALSE(open);
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_NE(editor->Error().find("lost"), std::string::npos) << editor->Error();
    // Without a server, opening fails with a reason instead of ending the process. (The dead
    // server's display number may already serve another test's new server, so none is named.)
    setenv("DISPLAY", "", 1);
    EXPECT_EQ(editor->OpenEditorView(nullptr), nullptr);
    EXPECT_NE(editor->Error().find("cannot open the X display"), std::string::npos)
        << editor->Error();
}

} // namespace

// LeakSanitizer reads its suppressions from here when the program is built with it: Xlib's
// and XCB's records of the failed connection, allocated when it was opened.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\n";
}
