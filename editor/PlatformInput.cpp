// SPDX-License-Identifier: MIT
#include "PlatformInput.h"

#include "IParam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Named keys map one to one. For Other the character decides: digits give 5 to 14, and letters of
// either case give 15 to 40, so 'c' and 'C' both give 15 + 2 = 17. Characters below 13 return
// false and leave code untouched; any other character, 13 included, gives kEditorKeyOther.
bool EditorKeyCode(PlatformKey key, uint32_t character, int* code)
{
    int result = kEditorKeyOther;
    switch (key)
    {
    case PlatformKey::Space:
        result = kEditorKeySpace;
        break;
    case PlatformKey::Up:
        result = kEditorKeyUp;
        break;
    case PlatformKey::Down:
        result = kEditorKeyDown;
        break;
    case PlatformKey::Left:
        result = kEditorKeyLeft;
        break;
    case PlatformKey::Right:
        result = kEditorKeyRight;
        break;
    case PlatformKey::Other:
        if (character == ' ')
            result = kEditorKeySpace;
        else if (character >= '0' && character <= '9')
            result = kEditorKeyDigit0 + static_cast<int>(character - '0');
        else if (character >= 'a' && character <= 'z')
            result = kEditorKeyLetterA + static_cast<int>(character - 'a');
        else if (character >= 'A' && character <= 'Z')
            result = kEditorKeyLetterA + static_cast<int>(character - 'A');
        else if (character < 13)
            return false;
        break;
    }
    // A null code lets a caller ask only whether the press belongs to the editor.
    if (code)
        *code = result;
    return true;
}

IMouseFlags MouseFlagsFor(bool rightButton, const PlatformModifiers& m)
{
    if (rightButton)
        return IMouseFlags(false, true, m.shift, m.control, m.option, false);
    return IMouseFlags(true, m.command, m.shift, m.control, m.option, m.command);
}

TextEntryRules TextEntryRulesFor(const IParam* param, int maxLength)
{
    TextEntryRules rules;
    if (!param)
        return rules;
    rules.characters =
        param->Type() == IParam::ParamType::Double ? "0123456789.-+" : "0123456789-+";
    // A negative maxLength becomes 0, meaning no limit. maxValue keeps its default of -1, so
    // values are unbounded.
    rules.maxLength = maxLength > 0 ? maxLength : 0;
    return rules;
}

bool TextEntryAccepts(const TextEntryRules& rules, const std::string& text)
{
    // The NUL test is needed because strchr finds the terminator when asked for '\0', which would
    // let an embedded NUL through any set.
    if (rules.characters)
        for (char c : text)
            if (c == '\0' || !std::strchr(rules.characters, c))
                return false;
    if (rules.maxLength > 0 && text.size() > static_cast<size_t>(rules.maxLength))
        return false;
    // strtol reads only the leading integer: "" and "-" give 0, and "12.5" gives 12. With maxValue
    // 127, "200" is refused.
    if (rules.maxValue >= 0 && std::strtol(text.c_str(), nullptr, 10) > rules.maxValue)
        return false;
    return true;
}

std::string MenuItemTitle(int prefixFormat, int number, const std::string& text)
{
    static const char* const kFormats[] = {"%1d: ", "%02d: ", "%03d: "};
    if (prefixFormat < 1 || prefixFormat > 3)
        return text;
    char prefix[16];
    // Number 7 with format 2 gives "07: ".
    std::snprintf(prefix, sizeof prefix, kFormats[prefixFormat - 1], number);
    return prefix + text;
}
