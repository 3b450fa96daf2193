// SPDX-License-Identifier: MIT
#pragma once

#include "IGraphics.h"

#include <cstdint>
#include <string>
#include <vector>

/// An editor without a window: the paint bitmap stays in memory, presents, menus, text-entry
/// requests and opened addresses are recorded, resources are read from a folder given to it,
/// and its clock can be held still. Tests and the snapshot tool drive the editor through it
/// as a user would, and window bindings can be checked against it.
///
/// Main thread only.
class IGraphicsOffscreen : public IGraphics
{
public:
    struct Present
    {
        IRECT rect;
        bool overlay;
    };
    struct MenuRequest
    {
        IRECT rect;
        std::vector<std::string> items;
        int checkedItem;
    };
    struct TextEntry
    {
        IControl* control = nullptr;
        IParam* param = nullptr;
        IRECT rect;
        std::string text;
        IText style;
    };

    IGraphicsOffscreen(IAudioPlugin* plugin, int width, int height, int fps,
                       const std::string& resourceFolder);

    /// The folder that editors made by MakeGraphics read their resources from. Set it before
    /// the plugin is constructed. By default it is the "Resources" folder beside the folder
    /// of the module this code is linked into, which is where a component bundle keeps them.
    static void SetDefaultResourceFolder(const std::string& folder);
    static std::string DefaultResourceFolder();

    const std::string& GetResourceFolder() const { return resourceFolder; }

    /// Holds the clock at ms (double clicks and animations then repeat exactly).
    void SetClock(uint64_t ms)
    {
        clockFixed = true;
        clockMs = ms;
    }
    /// Lets the clock run with the wall clock again.
    void ReleaseClock() { clockFixed = false; }
    /// The item the next menu picks; -1 (the default) leaves menus without a choice.
    void SetNextMenuChoice(int item) { nextMenuChoice = item; }

    /// Repaints as the window's timer would until nothing is dirty (at most maxTicks ticks);
    /// returns the number of ticks that painted.
    int RunTimer(int maxTicks = 8);
    /// Marks the background dirty and paints the whole editor.
    bool PaintAll();

    /// Whether a text field is open, and what it was opened with.
    bool TextEntryOpen() const { return entryOpen; }
    const TextEntry& OpenTextEntry() const { return entry; }
    /// Ends the open text field as if the user typed text and pressed return; false when no
    /// field is open.
    bool FinishTextEntry(const char* text);

    const std::vector<Present>& Presents() const { return presents; }
    const std::vector<MenuRequest>& Menus() const { return menus; }
    const std::vector<std::string>& OpenedAddresses() const { return openedAddresses; }
    void ClearRecords();

    // ---- Platform operations ------------------------------------------------------------

    bool PresentArea(const IRECT& rect, bool overlay) override;
    const char* PlatformName() override { return "Offscreen"; }
    bool ShowPopupMenu(IPopupMenu* menu, const IRECT& rect) override;
    void ShowTextEntry(IControl* control, const IText& style, const IRECT& rect, const char* text,
                       IParam* param) override;
    void EndTextEntry() override;
    bool ResourcePath(std::string* out, const char* name) override;
    RasterIBitmap* LoadPlatformBitmap(int id, const char* fileName) override;
    bool OpenAddress(const char* url) override;
    uint64_t ClockMs() override { return clockFixed ? clockMs : IGraphics::ClockMs(); }

private:
    std::string resourceFolder;
    bool clockFixed = false;
    uint64_t clockMs = 0;
    int nextMenuChoice = -1;
    bool entryOpen = false;
    TextEntry entry;
    std::vector<Present> presents;
    std::vector<MenuRequest> menus;
    std::vector<std::string> openedAddresses;
};
