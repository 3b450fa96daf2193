// SPDX-License-Identifier: MIT
#pragma once

#include "IMouseFlags.h"

#include <cstdint>
#include <string>

class IParam;

/// What window bindings share when they turn their window system's input into the editor's:
/// key codes, pointer modifiers, the rules of the value-entry text field and the numbering of
/// menu items. Plain arithmetic, no window system; every binding gets the same answers.

/// Keys a window system names instead of spelling them as characters.
enum class PlatformKey
{
    Other,
    Space,
    Up,
    Down,
    Left,
    Right
};

/// The editor's key codes: controls and the key catcher see these, whatever the platform.
enum EEditorKey
{
    kEditorKeyModifiers = -1, ///< only the modifiers changed
    kEditorKeySpace = 0,
    kEditorKeyUp = 1,
    kEditorKeyDown = 2,
    kEditorKeyLeft = 3,
    kEditorKeyRight = 4,
    kEditorKeyDigit0 = 5,   ///< up to 9 at 14
    kEditorKeyLetterA = 15, ///< up to Z at 40, either case
    kEditorKeyOther = 41
};

/// The key code for a key press: `key` when the window system names it, otherwise the one
/// character it types. False when the press is not the editor's: characters below 13 (tab,
/// line feed, backspace and the like) stay with the window system or the host.
bool EditorKeyCode(PlatformKey key, uint32_t character, int* code);

/// Modifier keys held during a pointer event.
struct PlatformModifiers
{
    bool shift = false;
    bool control = false;
    bool option = false;
    bool command = false;
};

/// The flags a pointer event carries. Left-button events (and plain pointer motion) set the
/// left button; the command key turns them into right clicks as well. Right-button events set
/// only the right button and never command.
IMouseFlags MouseFlagsFor(bool rightButton, const PlatformModifiers& modifiers);

/// What the value-entry text field lets the user type.
struct TextEntryRules
{
    const char* characters = nullptr; ///< allowed characters; null allows any
    int maxLength = 0;                ///< 0: no limit
    long maxValue = -1;               ///< largest integer value; negative: no limit
};

/// The rules for typing a value of `param` (null: free text): digits, sign and decimal point
/// for floating-point parameters, digits and sign for the others; at most maxLength
/// characters.
TextEntryRules TextEntryRulesFor(const IParam* param, int maxLength);

/// Whether the field may hold `text` (a partial entry, as it would be after a key press).
bool TextEntryAccepts(const TextEntryRules& rules, const std::string& text);

/// A menu item's title: with prefix format 1, 2 or 3 the item's number (counting from 1) in
/// front of its text as "%1d: ", "%02d: " or "%03d: "; format 0 (or any other) leaves the text.
std::string MenuItemTitle(int prefixFormat, int number, const std::string& text);
