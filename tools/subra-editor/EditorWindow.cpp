// SPDX-License-Identifier: MIT
#include "EditorWindow.h"

#include "EditorOptions.h"
#include "EditorSession.h"
#include "RenderError.h"

#ifdef SUBRA_EDITOR_WINDOW
#include "IGraphicsX11.h"
#include "OutputFile.h"

namespace
{
void WriteState(const EditorSession& session, const std::string& path)
{
    // Writes the whole state, then commits. Failures arrive as RenderError, which the Ctrl+S
    // handler catches.
    OutputFile file(path, "state file");
    file.WriteAll(session.State());
    file.Commit();
}

/// "ZT Subra - bass.state": the plugin and the file the state goes to (or comes from).
std::string TitleFor(const EditorOptions& o)
{
    // The save path wins over the load path, since it is where the settings will go.
    const std::string& file = !o.saveStatePath.empty() ? o.saveStatePath : o.statePath;
    return std::string("ZT Subra - ") + (file.empty() ? "unsaved settings" : file);
}
} // namespace

int RunEditorWindow(EditorSession& session, const EditorOptions& o, std::ostream& err)
{
    auto* editor = dynamic_cast<IGraphicsX11*>(session.Editor());
    if (!editor)
        throw RenderError::Processing("the plugin was built without the X11 editor");
    // Without --still the clock runs, so animations move live, unlike in snapshots.
    if (!o.stillClock)
        editor->ReleaseClock();
    editor->SetTitle(TitleFor(o));
    // Returns false for other keys, or when there is no save path. The lambda holds session, o and
    // err by reference, which stay alive because RunLoop returns before this function does.
    editor->SetShortcutHandler([&](char key) {
        if (key != 's' || o.saveStatePath.empty())
            return false;
        try
        {
            WriteState(session, o.saveStatePath);
        }
        catch (const RenderError& e)
        {
            err << "subra-editor: " << e.what() << "\n"; // the window stays; closing retries
        }
        return true;
    });
    // A parent of 0 becomes a null pointer, which opens the tool's own window.
    if (!editor->OpenEditorView(reinterpret_cast<void*>(static_cast<uintptr_t>(o.parentWindow))))
        throw RenderError::Processing("cannot open the editor's window: " + editor->Error());
    const bool ended = editor->RunLoop();
    // The state is saved before the loop's result is checked, so a lost connection still saves. If
    // this write throws, its error replaces the loop's error.
    if (!o.saveStatePath.empty())
        WriteState(session, o.saveStatePath);
    if (!ended)
        throw RenderError::Processing("the window ended: " + editor->Error());
    return 0;
}

#else

int RunEditorWindow(EditorSession&, const EditorOptions&, std::ostream&)
{
    // Builds without Xlib offer no window and always throw, so only snapshot and print modes work
    // there.
    throw RenderError::Processing("this build has no window editor (Xlib was not found); "
                                  "use --snapshot or --print-state");
}

#endif
