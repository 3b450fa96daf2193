// SPDX-License-Identifier: MIT
#include "IGraphicsOffscreen.h"

#include "IParam.h"
#include "RasterPngBitmap.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace
{
// defaultFolderSet tells an explicitly set folder, even an empty one, apart from no folder at all.
// The mutex guards both for the static setter and getter.
std::mutex defaultFolderMutex;
std::string defaultFolder;
bool defaultFolderSet = false;

/// "<folder of this module>/../Resources": a component keeps its module in Contents/MacOS
/// and its resources in Contents/Resources.
std::string FolderBesideModule()
{
    // dladdr on the address of this very function yields the file of the module holding this code.
    // When it fails, the empty folder makes every later resource lookup fail.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&FolderBesideModule), &info) || !info.dli_fname)
        return std::string();
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // A module at "X/Contents/MacOS/P" gives "X/Contents/MacOS/../Resources".
    return path.substr(0, slash) + "/../Resources";
}

/// "resources/img/knob.png" -> "knob".
std::string BaseName(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    // dot > 0 keeps a name that starts with its only dot, such as ".png", whole. "a/b.c.png" gives
    // "b.c".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}
} // namespace

IGraphicsOffscreen::IGraphicsOffscreen(IAudioPlugin* plugin_, int width_, int height_, int fps_,
                                       const std::string& folder)
    : IGraphics(plugin_, width_, height_, fps_), resourceFolder(folder)
{}

void IGraphicsOffscreen::SetDefaultResourceFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(defaultFolderMutex);
    defaultFolder = folder;
    defaultFolderSet = true;
}

std::string IGraphicsOffscreen::DefaultResourceFolder()
{
    std::lock_guard<std::mutex> lock(defaultFolderMutex);
    // Without an explicit folder, the module's folder is worked out again on each call.
    return defaultFolderSet ? defaultFolder : FolderBesideModule();
}

int IGraphicsOffscreen::RunTimer(int maxTicks)
{
    int painted = 0;
    // maxTicks bounds controls that mark themselves dirty on every tick. A maxTicks of 0 paints
    // nothing and returns 0.
    for (int tick = 0; tick < maxTicks; ++tick)
    {
        IRECT dirty;
        if (!CollectDirtyArea(&dirty))
            break;
        PaintArea(dirty);
        ++painted;
    }
    return painted;
}

bool IGraphicsOffscreen::PaintAll()
{
    // Control 0 is treated as the background. When there is no control 0, only the paint runs.
    if (IControl* background = GetControl(0))
        background->MarkDirty(false);
    return PaintArea(IRECT(0, 0, Width(), Height()));
}

bool IGraphicsOffscreen::FinishTextEntry(const char* text)
{
    if (!entryOpen)
        return false;
    // Cleared before the callback, so a field that the callback opens stays open.
    entryOpen = false;
    TextEntryFinished(entry.control, entry.param, text);
    return true;
}

void IGraphicsOffscreen::ClearRecords()
{
    presents.clear();
    menus.clear();
    openedAddresses.clear();
}

bool IGraphicsOffscreen::PresentArea(const IRECT& rect, bool overlay)
{
    // Recorded even when nothing can be presented.
    presents.push_back({rect, overlay});
    // As on screen: a paint bitmap whose pixels could not be taken has nothing to present.
    return PaintBitmap() && PaintBitmap()->Bits();
}

bool IGraphicsOffscreen::ShowPopupMenu(IPopupMenu* menu, const IRECT& rect)
{
    // checkedItem stays -1 when no item is checked. When several are checked, the last one wins.
    MenuRequest request{rect, {}, -1};
    for (int i = 0; i < menu->NItems(); ++i)
    {
        request.items.push_back(menu->GetItem(i)->text);
        if (menu->GetItem(i)->flags & IPopupMenu::kChecked)
            request.checkedItem = i;
    }
    menus.push_back(request);
    // A choice out of range for this menu is not cleared and waits for a later, larger menu. A
    // valid choice is used once.
    if (nextMenuChoice < 0 || nextMenuChoice >= menu->NItems())
        return false;
    menu->SetChosenItemIdx(nextMenuChoice);
    nextMenuChoice = -1;
    return true;
}

void IGraphicsOffscreen::ShowTextEntry(IControl* control, const IText& style, const IRECT& rect,
                                       const char* text, IParam* param)
{
    // A second request overwrites the first without finishing it.
    entryOpen = true;
    entry.control = control;
    entry.param = param;
    entry.rect = rect;
    entry.text = text ? text : "";
    entry.style = style;
}

void IGraphicsOffscreen::EndTextEntry()
{
    // Closes the field without calling TextEntryFinished. What the field was opened with stays
    // readable.
    entryOpen = false;
}

bool IGraphicsOffscreen::ResourcePath(std::string* out, const char* name)
{
    if (!out || !name || resourceFolder.empty())
        return false;
    const std::string path = resourceFolder + "/" + name;
    if (access(path.c_str(), R_OK) != 0)
        return false;
    *out = path;
    return true;
}

RasterIBitmap* IGraphicsOffscreen::LoadPlatformBitmap(int /*id*/, const char* fileName)
{
    std::string path;
    // The bitmap id is ignored: "img/knob.jpg" is looked up as "knob.png" in the resource folder.
    if (!ResourcePath(&path, (BaseName(fileName) + ".png").c_str()))
        return nullptr;
    // Ownership of the bitmap passes to the caller. A failed open gives null.
    return RasterPngBitmap::Open(path.c_str()).release();
}

bool IGraphicsOffscreen::OpenAddress(const char* url)
{
    if (!url || !*url)
        return false;
    openedAddresses.push_back(url);
    return true;
}
