// SPDX-License-Identifier: MIT
#include "SubraEditorApp.h"

#include "EditorOptions.h"
#include "EditorSession.h"
#include "EditorWindow.h"
#include "ParamTable.h"
#include "RenderError.h"
#include "StateFile.h"

#include <ostream>
#include <sys/stat.h>

namespace
{

constexpr const char* kProgram = "subra-editor";

bool IsFolder(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<ParamInfo> ParamTableOf(const EditorSession& session)
{
    std::vector<ParamInfo> table;
    int id = 0;
    for (const SessionParam& p : session.Params())
        table.push_back({id++, p.name, p.min, p.max, p.defaultValue, p.unit});
    return table;
}

int Run(const std::vector<std::string>& args, const std::string& defaultBundle, std::ostream& out,
        std::ostream& err)
{
    // The editor's size is static, so coordinates are checked before any plugin is built.
    const EditorOptions o =
        ParseEditorOptions(args, EditorSession::EditorWidth(), EditorSession::EditorHeight());
    if (o.help)
    {
        out << EditorUsageText();
        return 0;
    }
    if (o.version)
    {
        out << kProgram << " " << SUBRA_EDITOR_VERSION << "\n";
        return 0;
    }

    const std::string bundle = o.bundlePath.empty() ? defaultBundle : o.bundlePath;
    const std::string resources = bundle + "/Contents/Resources";
    // Checked before building the session, so a wrong --bundle fails before the plugin is built.
    if (!IsFolder(resources))
        throw RenderError::Processing("'" + bundle + "' is not a component bundle (no " +
                                      "Contents/Resources folder)");

    EditorSession session(resources);
    if (!session.HasEditor())
        throw RenderError::Processing("the plugin was built with a window editor, not the "
                                      "off-screen one");
    for (const std::string& file : session.MissingArt())
        err << kProgram << ": warning: missing artwork '" << file << "', drawn as a crossed box\n";

    // The saved state, then single settings, as a host restores a project.
    const std::vector<ParamInfo> table = ParamTableOf(session);
    // The saved state loads before the --set values, so each --set overrides what the file holds.
    if (!o.statePath.empty() &&
        !session.LoadState(ReadStateFile(o.statePath, table, session.State())))
        throw RenderError::Processing("state file '" + o.statePath + "' was refused by the plugin");
    for (const ParamSetting& s : ResolveAssignments(table, o.assignments))
        session.SetParam(s.id, s.value);

    // Start follows every setting, so the first paint already shows them, and precedes the events
    // that act on it.
    session.Start();
    for (const EditorEvent& e : o.events)
        if (!session.Apply(e))
            throw RenderError::Processing("--type '" + e.text +
                                          "': no value field is open (click one first)");

    // Window mode returns here. The snapshot and print steps below never run with it, which the
    // parser's rule enforces.
    if (o.Interactive())
        return RunEditorWindow(session, o, err);
    if (!o.snapshotPath.empty() && !session.WriteSnapshot(o.snapshotPath))
        throw RenderError::Processing("cannot write '" + o.snapshotPath + "'");
    if (o.printState)
        for (const ParamInfo& p : table)
            out << p.name << "=" << FormatParamValue(session.Value(p.id)) << "\n";
    return 0;
}

} // namespace

int RunSubraEditor(const std::vector<std::string>& args, const std::string& defaultBundle,
                   std::ostream& out, std::ostream& err)
{
    // A RenderError carries its own exit status. Any other standard exception returns 1, and the
    // message is printed in both cases.
    try
    {
        return Run(args, defaultBundle, out, err);
    }
    catch (const RenderError& e)
    {
        err << kProgram << ": " << e.what() << "\n";
        return e.ExitStatus();
    }
    catch (const std::exception& e)
    {
        err << kProgram << ": " << e.what() << "\n";
        return 1;
    }
}
