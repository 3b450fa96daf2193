// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

/// A pop-up menu of texts for value entry; the platform shows it and records the choice.
class IPopupMenu
{
public:
    enum EItemFlags
    {
        kNoFlags = 0,
        kDisabled = 1,
        kTitle = 2,
        kChecked = 4,
        kSeparator = 8
    };

    struct Item
    {
        std::string text;
        int flags = kNoFlags;
    };

    void AddItem(const char* text, int flags = kNoFlags)
    {
        items.push_back({text ? text : "", flags});
    }
    int NItems() const { return static_cast<int>(items.size()); }
    const Item* GetItem(int i) const
    {
        return (i >= 0 && i < NItems()) ? &items[static_cast<size_t>(i)] : nullptr;
    }
    /// The chosen item's index, -1 while nothing is chosen.
    int GetChosenItemIdx() const { return chosen; }
    void SetChosenItemIdx(int i) { chosen = i; }
    /// Whether the platform numbers the items in front of their texts.
    bool GetPrefix() const { return prefix; }
    void SetPrefix(bool p) { prefix = p; }

private:
    std::vector<Item> items;
    int chosen = -1;
    bool prefix = false;
};
