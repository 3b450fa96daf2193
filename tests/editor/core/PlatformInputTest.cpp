// SPDX-License-Identifier: MIT
// What every window binding shares: key codes, pointer flags, the value field's rules and
// menu numbering.
#include "PlatformInput.h"
#include "IParam.h"

#include <gtest/gtest.h>

namespace
{

// Space maps to 0, the arrows to 1..4, digits to 5 + n ('9' gives 14), and letters to 15 +
// position regardless of case ('z' gives 15 + 25 = 40). Other characters map to 41, including 13
// and 27. The characters 12, 8 and 0 are refused.
TEST(PlatformInput, KeysBecomeTheEditorsKeyCodes)
{
    struct Case
    {
        PlatformKey key;
        uint32_t character;
        bool forEditor;
        int code;
    };
    const Case cases[] = {
        {PlatformKey::Space, ' ', true, 0},  {PlatformKey::Other, ' ', true, 0},
        {PlatformKey::Up, 0, true, 1},       {PlatformKey::Down, 0, true, 2},
        {PlatformKey::Left, 0, true, 3},     {PlatformKey::Right, 0, true, 4},
        {PlatformKey::Other, '0', true, 5},  {PlatformKey::Other, '9', true, 14},
        {PlatformKey::Other, 'a', true, 15}, {PlatformKey::Other, 'A', true, 15},
        {PlatformKey::Other, 'z', true, 40}, {PlatformKey::Other, 'Z', true, 40},
        {PlatformKey::Other, 13, true, 41},  {PlatformKey::Other, 27, true, 41},
        {PlatformKey::Other, '.', true, 41}, {PlatformKey::Other, 0xE9, true, 41},
        {PlatformKey::Other, '@', true, 41}, {PlatformKey::Other, '[', true, 41},
        {PlatformKey::Other, 12, false, -7}, {PlatformKey::Other, 8, false, -7},
        {PlatformKey::Other, 0, false, -7},
    };
    for (const Case& c : cases)
    {
        // The -7 sentinel shows that a refused key leaves the output code unwritten.
        int code = -7;
        EXPECT_EQ(EditorKeyCode(c.key, c.character, &code), c.forEditor) << c.character;
        EXPECT_EQ(code, c.code) << static_cast<int>(c.key) << " " << c.character;
    }
}

TEST(PlatformInput, ModifiersBecomeMouseFlags)
{
    struct Case
    {
        bool right;
        PlatformModifiers mods;
        IMouseFlags expected;
    };
    PlatformModifiers all;
    all.shift = all.control = all.option = all.command = true;
    PlatformModifiers command;
    command.command = true;
    PlatformModifiers shiftOption;
    shiftOption.shift = shiftOption.option = true;
    // The flag order is L, R, S, C, A, Cmd. A command-click with the left button also sets R. With
    // the right button Cmd stays false, even when command is held.
    const Case cases[] = {
        {false, PlatformModifiers(), IMouseFlags(true)},
        {false, command, IMouseFlags(true, true, false, false, false, true)},
        {false, all, IMouseFlags(true, true, true, true, true, true)},
        {false, shiftOption, IMouseFlags(true, false, true, false, true, false)},
        {true, PlatformModifiers(), IMouseFlags(false, true)},
        {true, all, IMouseFlags(false, true, true, true, true, false)},
    };
    for (const Case& c : cases)
    {
        const IMouseFlags f = MouseFlagsFor(c.right, c.mods);
        // The flags are compared one by one, with the flag's index named in each failure.
        const bool got[] = {f.L, f.R, f.S, f.C, f.A, f.Cmd};
        const bool want[] = {c.expected.L, c.expected.R, c.expected.S,
                             c.expected.C, c.expected.A, c.expected.Cmd};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], want[i]) << "flag " << i << " of case right=" << c.right;
    }
}

TEST(PlatformInput, ValueFieldRefusesWhatTheParameterCannotTake)
{
    IParam freq;
    // The arguments are name, default, min, max and step.
    freq.DefineDouble("Freq", 20.0, 1.0, 500.0, 0.1);
    IParam order;
    order.DefineInt("Order", 1, 1, 4);
    IParam onOff;
    onOff.DefineBool("On", false);
    // The second argument, 8, caps the text length: "12345678" passes and "123456789" does not.
    const TextEntryRules real = TextEntryRulesFor(&freq, 8);
    const TextEntryRules whole = TextEntryRulesFor(&order, 8);
    const TextEntryRules boolean = TextEntryRulesFor(&onOff, 8);
    // Without a parameter, no rule restricts the text.
    const TextEntryRules free = TextEntryRulesFor(nullptr, 8);
    struct Case
    {
        const TextEntryRules* rules;
        std::string text;
        bool accepted;
    };
    // Empty text and a leading sign are accepted. An exponent, letters, trailing space and an
    // embedded NUL are refused. An integer parameter refuses a decimal point, and a bool parameter
    // accepts "1" but not "1.".
    const Case cases[] = {
        {&real, "", true},         {&real, "87.5", true},
        {&real, "-12.25", true},   {&real, "+1", true},
        {&real, "12345678", true}, {&real, "123456789", false},
        {&real, "8a", false},      {&real, "1e3", false},
        {&real, "1 ", false},      {&real, std::string("1\0", 2), false},
        {&whole, "3", true},       {&whole, "-3", true},
        {&whole, "3.5", false},    {&boolean, "1", true},
        {&boolean, "1.", false},   {&free, "any text at all, even long", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextEntryAccepts(*c.rules, c.text), c.accepted) << c.text;

    // A default set of rules with only maxValue set accepts values up to and including 500.
    TextEntryRules capped;
    capped.maxValue = 500;
    EXPECT_TRUE(TextEntryAccepts(capped, "500"));
    EXPECT_FALSE(TextEntryAccepts(capped, "501"));
}

TEST(PlatformInput, MenuItemsAreNumberedFromOne)
{
    struct Case
    {
        int format;
        int number;
        const char* expected;
    };
    // Format 0 shows no number. Formats 1..3 zero-pad the number to that width, and a wider number
    // (1234) is not cut. Formats 4 and -1 fall back to the bare title.
    const Case cases[] = {
        {0, 1, "Octave"},     {1, 1, "1: Octave"},   {1, 12, "12: Octave"},
        {2, 3, "03: Octave"}, {3, 7, "007: Octave"}, {3, 1234, "1234: Octave"},
        {4, 1, "Octave"},     {-1, 1, "Octave"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuItemTitle(c.format, c.number, "Octave"), c.expected) << c.format;
}

} // namespace
