// SPDX-License-Identifier: MIT
#include "ParamTable.h"
#include "RenderError.h"

#include <gtest/gtest.h>

namespace
{

// A table shaped like the plugin's own, with ids that differ from the positions so
// that a mix-up between the two shows.
std::vector<ParamInfo> Table()
{
    // Fields go id, name, min, max, default, unit; the ids 10 to 12 sit at positions 0 to 2, and
    // SubOrder's default of 1 lies below its range of 1.5 to 4.5.
    return {{10, "Threshold", -120, 0, -100, "dB"},
            {11, "SubOrder", 1.5, 4.5, 1, ""},
            {12, "MonoOut", 0, 1, 0, ""}};
}

// Runs a resolve that must fail and returns its message, checking status 2; a resolve that
// succeeds is recorded as a failure and yields "", which also fails the caller's comparison.
std::string UsageMessage(const std::vector<ParamAssignment>& a)
{
    try
    {
        ResolveAssignments(Table(), a);
    }
    catch (const RenderError& e)
    {
        EXPECT_EQ(e.ExitStatus(), 2);
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return "";
}

TEST(ParamTable, NamesMatchWithoutRegardToCase)
{
    // The result is the position, with -1 when none matches; neither a prefix nor a longer name
    // matches.
    EXPECT_EQ(FindParam(Table(), "threshold"), 0);
    EXPECT_EQ(FindParam(Table(), "SUBORDER"), 1);
    EXPECT_EQ(FindParam(Table(), "MonoOu"), -1);
    EXPECT_EQ(FindParam(Table(), "MonoOutX"), -1);
}

TEST(ParamTable, ResolvesToIdsInOrderAndAcceptsTheRangeEnds)
{
    // Each assignment carries a name, a value and its text; the result keeps the given order,
    // keeps the repeated threshold, and accepts both range ends.
    const auto s = ResolveAssignments(
        Table(), {{"monoout", 1, "1"}, {"Threshold", -120, "-120"}, {"threshold", 0, "0"}});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].id, 12);
    EXPECT_EQ(s[0].value, 1.0);
    EXPECT_EQ(s[1].id, 10);
    EXPECT_EQ(s[1].value, -120.0);
    EXPECT_EQ(s[2].id, 10);
    EXPECT_EQ(s[2].value, 0.0);
}

TEST(ParamTable, UnknownNameListsTheKnownOnes)
{
    EXPECT_EQ(UsageMessage({{"Treshold", 1, "1"}}),
              "unknown parameter 'Treshold' (known: Threshold, SubOrder, MonoOut)");
}

TEST(ParamTable, OutOfRangeNamesTheRange)
{
    EXPECT_EQ(UsageMessage({{"threshold", 0.5, "0.5"}}),
              "Threshold = 0.5 is out of range: Threshold takes -120 to 0 dB");
    // The declared default of SubOrder lies below its range; a user value there is refused.
    EXPECT_EQ(UsageMessage({{"SubOrder", 1, "1"}}),
              "SubOrder = 1 is out of range: SubOrder takes 1.5 to 4.5");
    EXPECT_EQ(UsageMessage({{"MonoOut", -0.001, "-0.001"}}),
              "MonoOut = -0.001 is out of range: MonoOut takes 0 to 1");
}

TEST(ParamTable, ListHasOneAlignedRowPerParameter)
{
    // Here the name column is nine wide (Threshold) and each number is right-aligned in twelve; an
    // empty unit leaves no trailing spaces.
    const std::string text = FormatParamTable(Table());
    EXPECT_EQ(text, "name              min         max     default  unit\n"
                    "Threshold        -120           0        -100  dB\n"
                    "SubOrder          1.5         4.5           1\n"
                    "MonoOut             0           1           0\n");
}

TEST(ParamTable, ValuesPrintInShortestForm)
{
    // -0.0 prints as "0", 0.1 without binary noise, and 1e-7 in exponent form with two exponent
    // digits.
    EXPECT_EQ(FormatParamValue(-100), "-100");
    EXPECT_EQ(FormatParamValue(0.1), "0.1");
    EXPECT_EQ(FormatParamValue(-0.0), "0");
    EXPECT_EQ(FormatParamValue(1e-7), "1e-07");
}

} // namespace
