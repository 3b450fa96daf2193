// SPDX-License-Identifier: MIT
#pragma once

#include "FwHeapBuf.h"
#include "FwString.h"
#include "IGraphics.h"

#include <CoreGraphics/CoreGraphics.h>

/// The editor on macOS: its platform operations done with AppKit, CoreGraphics and CoreText.
/// The view it opens (`IGraphicsCocoa_vSubra_au`) turns AppKit events into editor events, runs
/// the redraw timer and presents the paint bitmap. Main thread only.
class IGraphicsMac : public IGraphics
{
public:
    IGraphicsMac(IAudioPlugin* plugin, int width, int height, int fps);
    ~IGraphicsMac() override;

    /// The plugin bundle's identifier, through which bitmaps and the manual are found. Set by
    /// the plugin right after construction.
    void SetBundleID(const char* id) { bundleID.Set(id); }
    const char* BundleID() const { return bundleID.Get(); }

    bool PresentArea(const IRECT& rect, bool overlay) override;
    const char* PlatformName() override { return "Cocoa GUI"; }
    int ShowAlert(const char* text, const char* caption, int type) override;
    bool ShowPopupMenu(IPopupMenu* menu, const IRECT& rect) override;
    void ShowTextEntry(IControl* control, const IText& style, const IRECT& rect, const char* text,
                       IParam* param) override;
    void EndTextEntry() override;
    bool IsOpen() override { return view != nullptr; }
    bool ResourcePath(std::string* out, const char* name) override;
    RasterIBitmap* LoadPlatformBitmap(int id, const char* fileName) override;
    void* OpenEditorView(void* parentView) override;
    void CloseEditorView() override;
    void* Window() override;
    void HideCursor() override;
    void ShowCursor() override;
    void UpdateTooltips() override;

    /// The view tells the editor it left its superview: forget it without closing it again.
    void ViewDetached() { view = nullptr; }

private:
    void* view = nullptr; ///< IGraphicsCocoa_vSubra_au, retained while open
    FwString bundleID;
    CGColorSpaceRef colorSpace = nullptr; ///< made on first presentation, kept
    FwHeapBuf scratch;                    ///< the doubled picture for high-resolution displays
};
