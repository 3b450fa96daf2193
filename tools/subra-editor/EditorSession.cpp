// SPDX-License-Identifier: MIT
#include "EditorSession.h"

#include "IByteChunk.h"
#include "IGraphicsOffscreen.h"
#include "RasterPng.h"
#include "Subra.h"

#include <set>

namespace
{
/// Timer ticks allowed to settle the editor after each step; two suffice (a change is drawn,
/// then its pending redraw), the rest is slack.
constexpr int kSettleTicks = 8;
} // namespace

EditorSession::EditorSession(const std::string& resourceFolder)
{
    // Set before the plugin is built, so the editor it creates reads its artwork from this folder.
    IGraphicsOffscreen::SetDefaultResourceFolder(resourceFolder);
    plugin = std::make_unique<Subra>(IPluginInstanceInfo());
    // Null when the plugin's editor is not the off-screen one. Start, Apply and WriteSnapshot use
    // editor without checking, so callers test HasEditor first.
    editor = dynamic_cast<IGraphicsOffscreen*>(plugin->GetEditor());
    // A clock held at 0 keeps animations still, so equal runs paint equal pictures.
    if (editor)
        editor->SetClock(0);
}

EditorSession::~EditorSession() = default;

int EditorSession::EditorWidth()
{
    return Subra::kEditorWidth;
}
int EditorSession::EditorHeight()
{
    return Subra::kEditorHeight;
}

std::vector<SessionParam> EditorSession::Params() const
{
    std::vector<SessionParam> params;
    // Parameter ids are positions 0 to NParams() - 1, and ParamTableOf in the app numbers them the
    // same way.
    for (int i = 0; i < plugin->NParams(); ++i)
    {
        const IParam* p = plugin->GetParam(i);
        params.push_back({p->GetName(), p->GetMin(), p->GetMax(), p->GetDefault(), p->GetLabel()});
    }
    return params;
}

std::vector<std::string> EditorSession::MissingArt() const
{
    std::vector<std::string> files;
    // The set drops repeats, while the vector keeps the order in which files were first reported.
    std::set<std::string> seen;
    if (editor)
        for (const std::string& file : editor->MissingResources())
            if (seen.insert(file).second)
                files.push_back(file);
    return files;
}

std::vector<uint8_t> EditorSession::State() const
{
    IByteChunk chunk;
    plugin->SerializeParams(&chunk);
    const uint8_t* bytes = chunk.GetBytes();
    // Copies the bytes out, so the result outlives the local chunk.
    return std::vector<uint8_t>(bytes, bytes + chunk.Size());
}

bool EditorSession::LoadState(const std::vector<uint8_t>& bytes)
{
    IByteChunk chunk;
    chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
    // Reads from offset 0; a negative result means the plugin refused the state.
    return plugin->UnserializeParams(&chunk, 0) >= 0;
}

void EditorSession::SetParam(int id, double value)
{
    // Out-of-range values are clamped to the parameter's range rather than refused.
    plugin->GetParam(id)->SetValueClamped(value);
}

double EditorSession::Value(int id) const
{
    return plugin->GetParam(id)->Value();
}

void EditorSession::Start()
{
    // As a host does: initialisation pushes every value to the engines, then to the editor.
    plugin->Initialize();
    plugin->PushValuesToEditor();
    editor->PaintAll();
    // Runs the timer so redraws queued by the first paint are drawn before any event.
    editor->RunTimer(kSettleTicks);
}

bool EditorSession::Apply(const EditorEvent& e)
{
    const IMouseFlags left(true);
    switch (e.kind)
    {
    case EditorEvent::Kind::Hover:
        editor->MouseOver(e.x, e.y, IMouseFlags());
        break;
    case EditorEvent::Kind::Click:
        editor->MouseDown(e.x, e.y, left);
        editor->MouseUp(e.x, e.y, left);
        break;
    case EditorEvent::Kind::Drag:
        editor->MouseDown(e.x, e.y, left);
        // A drag is one move straight to the end point, with no positions in between.
        editor->MouseDrag(e.x + e.dx, e.y + e.dy, left);
        editor->MouseUp(e.x + e.dx, e.y + e.dy, left);
        break;
    case EditorEvent::Kind::Type:
        // Returns before running the timer, so a refused Type leaves the editor unsettled.
        if (!editor->FinishTextEntry(e.text.c_str()))
            return false;
        break;
    }
    editor->RunTimer(kSettleTicks);
    return true;
}

bool EditorSession::WriteSnapshot(const std::string& path) const
{
    // A null bitmap yields false, with no file written.
    return editor->PaintBitmap() && RasterWritePng(path.c_str(), *editor->PaintBitmap());
}
