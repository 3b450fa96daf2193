// SPDX-License-Identifier: MIT
#include "IGraphics.h"

#include "IAudioPlugin.h"
#include "IBitmapControl.h"
#include "ProcessLauncher.h"
#include "RasterMemBitmap.h"
#include "RasterSysBitmap.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
/// Longest number text offered in a value-entry field, terminator included.
constexpr int kEntryTextSize = 32;
/// Row alignment of the scratch bitmap, in pixels.
constexpr int kScratchAlignment = 4;
} // namespace

IGraphics::IGraphics(IAudioPlugin* plugin_, int width_, int height_, int fps_)
    : plugin(plugin_), width(width_), height(height_), fps(fps_ > 0 ? fps_ : kDefaultFPS)
{}

IGraphics::~IGraphics()
{
    keyCatcher.reset();
    platformControl.reset();
    controls.Clear();
}

uint64_t IGraphics::WallClockMs()
{
    using namespace std::chrono;
    // The clock is steady, so only differences between readings carry meaning.
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- Building ---------------------------------------------------------------------------

void IGraphics::SetBackground(int id, const char* fileName)
{
    const IBitmapStrip strip = LoadStrip(id, fileName, 1);
    // Without its bitmap the background still covers the editor: everything is painted
    // within the background's rectangle when it is dirty.
    const IRECT rect = strip.bitmap ? IRECT(0, 0, strip.W, strip.H) : IRECT(0, 0, width, height);
    auto* background =
        new IBitmapControl(plugin, rect, -1, strip, IChannelBlend(IChannelBlend::kBlendClobber));
    background->SetGraphics(this);
    controls.Insert(0, background);
}

int IGraphics::AddControl(IControl* control)
{
    control->SetGraphics(this);
    controls.Add(control);
    // The returned index stays valid only while no control is inserted before it, for example by a
    // later SetBackground.
    return controls.GetSize() - 1;
}

void IGraphics::SetKeyCatcher(IControl* control)
{
    if (control)
        control->SetGraphics(this);
    keyCatcher.reset(control);
}

void IGraphics::SetStrictRedraw(bool strict_)
{
    strict = strict_;
    // Switching the paint mode marks every control dirty, so the next paint covers all of them.
    // False keeps the plugin out of it.
    for (int i = 0; i < controls.GetSize(); ++i)
        controls.Get(i)->MarkDirty(false);
}

// ---- Values -----------------------------------------------------------------------------

void IGraphics::ValueFromHost(int paramIdx, double value, bool normalized)
{
    if (!normalized)
    {
        const IParam* param = plugin ? plugin->GetParam(paramIdx) : nullptr;
        if (!param)
            return;
        // Plain values are normalized by the parameter. A value for an index the plugin does not
        // know is dropped.
        value = param->ToNormalized(value);
    }
    for (int i = 0; i < controls.GetSize(); ++i)
    {
        IControl* c = controls.Get(i);
        if (c->ParamIdx() == paramIdx)
            c->ValueFromHost(value);
        // One control can receive the same change both as its own parameter and in an auxiliary
        // slot.
        const int slot = c->AuxParamIdx(paramIdx);
        if (slot >= 0)
            c->AuxValueFromHost(slot, value);
    }
}

// ---- Events -----------------------------------------------------------------------------

int IGraphics::ControlAt(int x, int y, bool forMouseOver)
{
    // While a button is held, the captured control answers every position query, wherever the
    // pointer is.
    if (mouseCapture >= 0)
        return mouseCapture;
    // The search runs from the last added control, the topmost, back to the background. Hidden and
    // mouse-ignoring controls are skipped, and grayed controls too unless this is a mouse-over
    // query and the control allows it.
    for (int i = controls.GetSize() - 1; i >= 0; --i)
    {
        IControl* c = controls.Get(i);
        if (c->IsHidden() || c->IgnoresMouse())
            continue;
        if (c->IsGrayed() && !(forMouseOver && c->MOWhenGrayed()))
            continue;
        if (c->HitTest(x, y))
            return i;
    }
    return -1;
}

IControl* IGraphics::CapturedOrUnder(int x, int y)
{
    return controls.Get(ControlAt(x, y));
}

void IGraphics::MouseDown(int x, int y, const IMouseFlags& mod)
{
    if (mouseSpy)
        mouseSpy->MouseDown(x, y, mod);
    // Capture is cleared before the hit test, so ControlAt does not return the control captured by
    // an earlier press.
    mouseCapture = mouseX = mouseY = -1;
    const int i = ControlAt(x, y);
    IControl* c = controls.Get(i);
    if (!c)
        return;
    mouseCapture = i;
    mouseX = x;
    mouseY = y;
    const int param = c->ParamIdx();
    if (param >= 0)
    {
        lastClickedParam = param;
        // This call opens a change gesture that MouseUp closes with EndInformHostOfParamChange.
        if (plugin)
            plugin->BeginInformHostOfParamChange(param);
    }
    c->MouseDown(x, y, mod);
}

void IGraphics::MouseUp(int x, int y, const IMouseFlags& mod)
{
    if (mouseSpy)
        mouseSpy->MouseUp(x, y, mod);
    // The captured control receives the release even when the pointer has left it. Capture ends
    // afterwards.
    IControl* c = CapturedOrUnder(x, y);
    mouseCapture = mouseX = mouseY = -1;
    if (!c)
        return;
    c->MouseUp(x, y, mod);
    if (c->ParamIdx() >= 0 && plugin)
        plugin->EndInformHostOfParamChange(c->ParamIdx());
}

void IGraphics::MouseDrag(int x, int y, const IMouseFlags& mod)
{
    if (mouseSpy)
        mouseSpy->MouseDrag(x, y, x - mouseX, y - mouseY, mod);
    IControl* c = controls.Get(mouseCapture);
    // A drag that does not move is ignored. Deltas count from the last handled position: a press
    // at (10,10) dragged to (13,8) gives dX 3 and dY -2.
    if (!c || (x == mouseX && y == mouseY))
        return;
    const int dX = x - mouseX;
    const int dY = y - mouseY;
    mouseX = x;
    mouseY = y;
    c->MouseDrag(x, y, dX, dY, mod);
}

bool IGraphics::MouseDoubleClick(int x, int y, const IMouseFlags& mod)
{
    if (mouseSpy)
        mouseSpy->MouseDoubleClick(x, y, mod);
    mouseCapture = mouseX = mouseY = -1;
    const int i = ControlAt(x, y);
    IControl* c = controls.Get(i);
    if (!c)
        return false;
    // Such a control takes the second click as a fresh press, with capture, and the call returns
    // true.
    if (c->DblAsSingleClick())
    {
        mouseCapture = i;
        mouseX = x;
        mouseY = y;
        c->MouseDown(x, y, mod);
        return true;
    }
    // The control's own result is not passed on. This path always answers false.
    c->MouseDoubleClick(x, y, mod);
    return false;
}

void IGraphics::MouseWheel(int x, int y, const IMouseFlags& mod, int delta)
{
    if (mouseSpy)
        mouseSpy->MouseWheel(x, y, mod, delta);
    if (IControl* c = CapturedOrUnder(x, y))
        c->MouseWheel(x, y, mod, delta);
}

bool IGraphics::MouseOver(int x, int y, const IMouseFlags& mod)
{
    if (!handleMouseOver)
        return false;
    if (mouseSpy)
        mouseSpy->MouseOver(x, y, mod);
    const int i = ControlAt(x, y, true);
    if (IControl* c = controls.Get(i))
    {
        mouseX = x;
        mouseY = y;
        c->MouseOver(x, y, mod);
        // MouseOut goes to the previous control only when the pointer has moved to a different
        // one. Over empty space the index keeps its old value.
        if (mouseOverIdx >= 0 && mouseOverIdx != i)
            if (IControl* previous = controls.Get(mouseOverIdx))
                previous->MouseOut();
        mouseOverIdx = i;
    }
    return handleMouseOver;
}

void IGraphics::MouseOut()
{
    if (mouseSpy)
        mouseSpy->MouseOut();
    for (int i = 0; i < controls.GetSize(); ++i)
        controls.Get(i)->MouseOut();
    mouseOverIdx = -1;
}

bool IGraphics::KeyDown(int x, int y, int key)
{
    const int i = ControlAt(x, y);
    // The background never takes keys: a key over it goes to the catcher.
    if (i >= 1 && controls.Get(i)->KeyDown(x, y, key))
        return true;
    return keyCatcher && keyCatcher->KeyDown(x, y, key);
}

// ---- Painting ---------------------------------------------------------------------------

bool IGraphics::CollectDirtyArea(IRECT* outRect)
{
    bool dirty = false;
    IRECT area;
    for (int i = 0; i < controls.GetSize(); ++i)
    {
        IControl* c = controls.Get(i);
        if (c->NeedsRedraw())
        {
            // NeedsRedraw is asked of every control on every pass. Animated controls use this call
            // to move to their current frame.
            area = area.Union(c->GetRECT());
            dirty = true;
        }
    }
    // Idle runs on every second call: the counter goes 0, then 1 (idle, reset), then 0 again.
    if (idleTicks++ >= 1)
    {
        for (int i = 0; i < controls.GetSize(); ++i)
            controls.Get(i)->Idle();
        idleTicks = 0;
    }
    if (outRect)
        *outRect = area;
    return dirty;
}

void IGraphics::DrawControl(IControl* c)
{
    c->Draw(this);
}

bool IGraphics::PaintArea(const IRECT& rect)
{
    // The whole paint holds the editor mutex, which Resize also takes before it replaces the
    // controls and bitmaps.
    FwMutexLock lock(mutex);
    const int n = controls.GetSize();
    if (n == 0)
        return true;

    // Strict mode draws, back to front, every visible control with a non-empty rectangle that
    // meets the requested area, and ends the redraw for each one drawn.
    if (strict)
    {
        drawRECT = rect;
        if (!rect.Empty())
        {
            for (int i = 0; i < n; ++i)
            {
                IControl* c = controls.Get(i);
                if (!c->IsHidden() && !c->GetRECT().Empty() && c->GetRECT().Meets(rect))
                {
                    DrawControl(c);
                    c->FinishRedraw();
                }
            }
        }
    }
    else
    {
        // In the default mode, a dirty background repaints everything inside its rectangle. The
        // background is drawn even when hidden, and the redraw ends for every control, hidden ones
        // included.
        IControl* background = controls.Get(0);
        if (background->NeedsRedraw())
        {
            drawRECT = background->GetRECT();
            for (int i = 0; i < n; ++i)
            {
                IControl* c = controls.Get(i);
                if (i == 0 || !c->IsHidden())
                    DrawControl(c);
                c->FinishRedraw();
            }
        }
        else
        {
            // Otherwise each dirty control is repainted together with every visible control
            // overlapping it, in list order, so the layers under and over it stay correct. The j
            // == i test still draws a dirty control whose rectangle is empty.
            for (int i = 1; i < n; ++i)
            {
                IControl* dirty = controls.Get(i);
                if (!dirty->NeedsRedraw())
                    continue;
                drawRECT = dirty->GetRECT();
                for (int j = 0; j < n; ++j)
                {
                    IControl* c = controls.Get(j);
                    if (c->IsHidden())
                        continue;
                    if (j == i || (!c->GetRECT().Empty() && c->GetRECT().Meets(drawRECT)))
                        DrawControl(c);
                }
                dirty->FinishRedraw();
            }
        }
    }
    // Presenting always covers the requested rectangle, whatever was drawn.
    return PresentAll(rect);
}

bool IGraphics::PresentAll(const IRECT& rect)
{
    bool ok = PresentArea(rect, false);
    for (int i = 0; i < controls.GetSize(); ++i)
    {
        IControl* c = controls.Get(i);
        RasterIBitmap* own = c->OverlayBitmap();
        if (!own)
            continue;
        // The platform presents from the paint bitmap: lend it the control's own for a moment.
        std::unique_ptr<RasterSysBitmap> saved = std::move(drawBitmap);
        // While this is set, PaintBitmap returns the control's bitmap instead of the paint bitmap.
        overlayBitmap = own;
        ok = PresentArea(c->GetRECT(), true) && ok;
        overlayBitmap = nullptr;
        drawBitmap = std::move(saved);
    }
    return ok;
}

RasterIBitmap* IGraphics::PaintBitmap() const
{
    return overlayBitmap ? overlayBitmap : drawBitmap.get();
}

// ---- Value entry ------------------------------------------------------------------------

namespace
{
bool UsesMenu(const IParam* param)
{
    // Enums, and booleans that have display texts, use a menu. Every other parameter gets a text
    // field.
    return param->Type() == IParam::ParamType::Enum ||
           (param->Type() == IParam::ParamType::Bool && param->CountDisplayTexts() > 0);
}
} // namespace

void IGraphics::PromptValueEntry(IControl* control, IParam* param, const IRECT& rect)
{
    if (!control || !param || rect.Empty())
        return;
    if (UsesMenu(param))
    {
        IPopupMenu menu;
        menu.SetPrefix(false);
        char current[kEntryTextSize];
        param->FormatForHost(param->Value(), false, current, true);
        for (int i = 0; i < param->CountDisplayTexts(); ++i)
        {
            const char* text = param->GetDisplayTextAt(i, nullptr);
            // The item whose text equals the current formatted value is checked.
            menu.AddItem(text, std::strcmp(text, current) == 0 ? IPopupMenu::kChecked
                                                               : IPopupMenu::kNoFlags);
        }
        if (ShowPopupMenu(&menu, rect) && menu.GetChosenItemIdx() >= 0)
            control->ValueFromUser(param->ToNormalized(menu.GetChosenItemIdx()));
        return;
    }
    char text[kEntryTextSize];
    param->FormatForHost(param->Value(), false, text, false);
    ShowTextEntry(control, control->GetText(), rect, text, param);
}

void IGraphics::TextEntryFinished(IControl* control, IParam* param, const char* text)
{
    if (!param || !control)
        return;
    // A null text is handled as an empty one.
    if (!text)
        text = "";
    double value = 0.0;
    if (UsesMenu(param))
    {
        int found = 0;
        // Text that matches no display text leaves the value at 0.
        if (param->LookUpDisplayText(text, &found))
            value = found;
    }
    else
    {
        char* end = nullptr;
        const double typed = std::strtod(text, &end);
        if (end == text)
            value = 0.0; // no number at all reads as 0
        else if (!std::isfinite(typed))
            return; // "nan" or "inf" would end up at a clamp the user never asked for
        else
            value = typed;
        // The display shows such values negated, so typed text is negated back before normalizing.
        if (param->GetNegateDisplay())
            value = -value;
    }
    control->ValueFromUser(param->ToNormalized(value));
}

// ---- Resources and platform defaults ----------------------------------------------------

bool IGraphics::ResourceFolder(std::string* out)
{
    static const char kMarker[] = "/dummy.txt";
    std::string path;
    // The resource path is requested for the marker name without its leading slash.
    if (!out || !ResourcePath(&path, kMarker + 1))
        return false;
    const size_t markerLength = sizeof(kMarker) - 1;
    // The folder is the path minus its trailing "/dummy.txt": "/a/b/dummy.txt" gives "/a/b". A
    // path with any other ending fails.
    if (path.size() < markerLength ||
        path.compare(path.size() - markerLength, markerLength, kMarker) != 0)
        return false;
    *out = path.substr(0, path.size() - markerLength);
    return true;
}

bool IGraphics::SafeDataFolder(std::string* out)
{
    // Without HOME set, no folder is reported.
    const char* home = std::getenv("HOME");
    if (!out || !home)
        return false;
    *out = std::string(home) + "/Music";
    return true;
}

bool IGraphics::OpenAddress(const char* url)
{
    // A null or empty address is refused before the system viewer is asked.
    if (!url || !*url)
        return false;
    return OpenWithSystemViewer(url);
}

// ---- Size -------------------------------------------------------------------------------

void IGraphics::CreateBitmaps()
{
    drawBitmap = std::make_unique<RasterSysBitmap>(width, height);
    // The scratch bitmap starts at 0 x 0 pixels, with rows aligned to 4 pixels.
    tmpBitmap = std::make_unique<RasterMemBitmap>(0, 0, kScratchAlignment);
}

void IGraphics::Resize(int w, int h)
{
    {
        FwMutexLock lock(mutex);
        width = w;
        height = h;
        // Resizing drops every control, the mouse state and both bitmaps, so the editor must be
        // built again afterwards. The plugin is told of the new size only once the lock is
        // released.
        mouseCapture = mouseOverIdx = mouseX = mouseY = -1;
        controls.Clear();
        drawBitmap.reset();
        tmpBitmap.reset();
        CreateBitmaps();
    }
    if (plugin)
        plugin->HostResizeEditor(w, h);
}
