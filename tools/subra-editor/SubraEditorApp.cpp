// SPDX-License-Identifier: MIT
#include "SubraEditorApp.h"

#include "EditorOptions.h"
#include "IByteChunk.h"
#include "IGraphicsOffscreen.h"
#include "ParamTable.h"
#include "RasterPng.h"
#include "RenderError.h"
#include "StateFile.h"
#include "Subra.h"

#include <memory>
#include <ostream>
#include <set>
#include <sys/stat.h>

namespace
{

constexpr const char* kProgram = "subra-editor";
/// Timer ticks allowed to settle the editor after each step; two suffice (a change is drawn,
/// then its pending redraw), the rest is slack.
constexpr int kSettleTicks = 8;

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<ParamSpec> ParamTableOf(const Subra& plugin)
{
    std::vector<ParamSpec> table;
    for (int i = 0; i < plugin.NParams(); ++i)
    {
        const IParam* p = plugin.GetParam(i);
        table.push_back(
            {i, p->GetName(), p->GetMin(), p->GetMax(), p->GetDefault(), p->GetLabel()});
    }
    return table;
}

void LoadState(Subra& plugin, const std::string& path)
{
    IByteChunk current;
    plugin.SerializeParams(&current);
    const std::vector<uint8_t> bytes = ReadStateFile(path, static_cast<size_t>(current.Size()));
    IByteChunk chunk;
    chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
    if (plugin.UnserializeParams(&chunk, 0) < 0)
        throw RenderError::Processing("state file '" + path + "' was refused by the plugin");
}

void ApplyEvent(IGraphicsOffscreen& editor, const EditorEvent& e)
{
    const IMouseFlags left(true);
    switch (e.kind)
    {
    case EditorEvent::Kind::Hover:
        editor.MouseOver(e.x, e.y, IMouseFlags());
        break;
    case EditorEvent::Kind::Click:
        editor.MouseDown(e.x, e.y, left);
        editor.MouseUp(e.x, e.y, left);
        break;
    case EditorEvent::Kind::Drag:
        editor.MouseDown(e.x, e.y, left);
        editor.MouseDrag(e.x + e.dx, e.y + e.dy, left);
        editor.MouseUp(e.x + e.dx, e.y + e.dy, left);
        break;
    case EditorEvent::Kind::Type:
        if (!editor.FinishTextEntry(e.text.c_str()))
            throw RenderError::Processing("--type '" + e.text +
                                          "': no value field is open (click one first)");
        break;
    }
    editor.RunTimer(kSettleTicks);
}

int Run(const std::vector<std::string>& args, const std::string& defaultBundle, std::ostream& out,
        std::ostream& err)
{
    const EditorOptions o = ParseEditorOptions(args, Subra::kEditorWidth, Subra::kEditorHeight);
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
    if (!IsFolder(resources))
        throw RenderError::Processing("'" + bundle + "' is not a component bundle (no " +
                                      "Contents/Resources folder)");
    IGraphicsOffscreen::SetDefaultResourceFolder(resources);

    Subra plugin{IPluginInstanceInfo()};
    auto* editor = dynamic_cast<IGraphicsOffscreen*>(plugin.GetEditor());
    if (!editor)
        throw RenderError::Processing("the plugin was built with a window editor, not the "
                                      "off-screen one");
    std::set<std::string> reported;
    for (const std::string& file : editor->MissingResources())
        if (reported.insert(file).second)
            err << kProgram << ": warning: missing artwork '" << file
                << "', drawn as a crossed box\n";

    // As a host does: the saved state, then single settings, then initialisation pushes
    // every value to the engines, and the values go to the editor.
    if (!o.statePath.empty())
        LoadState(plugin, o.statePath);
    for (const ParamSetting& s : ResolveAssignments(ParamTableOf(plugin), o.assignments))
        plugin.GetParam(s.id)->SetValueClamped(s.value);
    plugin.Initialize();
    plugin.PushValuesToEditor();

    // A still clock: the logo shows its first frame, so equal runs give equal pictures.
    editor->SetClock(0);
    editor->PaintAll();
    editor->RunTimer(kSettleTicks);
    for (const EditorEvent& e : o.events)
        ApplyEvent(*editor, e);

    if (!o.snapshotPath.empty() && !RasterWritePng(o.snapshotPath.c_str(), *editor->PaintBitmap()))
        throw RenderError::Processing("cannot write '" + o.snapshotPath + "'");

    if (o.printState)
        for (int i = 0; i < plugin.NParams(); ++i)
            out << plugin.GetParam(i)->GetName() << "="
                << FormatParamValue(plugin.GetParam(i)->Value()) << "\n";
    return 0;
}

} // namespace

int RunSubraEditor(const std::vector<std::string>& args, const std::string& defaultBundle,
                   std::ostream& out, std::ostream& err)
{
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
