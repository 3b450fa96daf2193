// SPDX-License-Identifier: MIT
#include "IParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace
{
using Type = IParam::ParamType;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The buffer is filled with 'x' first, so any byte FormatForHost fails to write shows up in the
// returned string.
std::string Format(const IParam& p, double v, bool isNormalized, bool useDisplayText)
{
    char out[32];
    std::memset(out, 'x', sizeof(out));
    p.FormatForHost(v, isNormalized, out, useDisplayText);
    return out;
}

// Step 0.1 gives one decimal place and shape 1.0 gives a linear mapping. Several tests share this
// threshold parameter.
IParam Threshold()
{
    IParam p;
    p.DefineDouble("Threshold", -100.0, -120.0, 0.0, 0.1, "dB", "", 1.0);
    return p;
}
} // namespace

// Before any Define call a record acts as a nameless whole-number parameter from 0 to 1, so a
// host that reaches an undeclared slot gets an answer that cannot go out of range.
TEST(IParam, FreshRecordActsAsANamelessZeroToOneSwitch)
{
    // An undefined record clamps to 0..1 and rounds to whole numbers: 2.5 becomes 1 and a
    // normalised 0.6 becomes 1. Non-finite input leaves the starting value 0. Because the range is
    // 0..1, the normalised value equals the value.
    const struct
    {
        double set;
        bool normalized;
        double value;
        const char* text;
    } cases[] = {
        {2.5, false, 1.0, "1"}, {-3.0, false, 0.0, "0"}, {0.6, true, 1.0, "1"},
        {0.4, true, 0.0, "0"},  {kNaN, false, 0.0, "0"}, {kInf, true, 0.0, "0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.set << (c.normalized ? " normalized" : ""));
        IParam p;
        if (c.normalized)
            p.SetNormalized(c.set);
        else
            p.SetValueClamped(c.set);
        EXPECT_EQ(p.Value(), c.value);
        EXPECT_EQ(p.GetNormalized(), c.value);
        EXPECT_EQ(Format(p, p.Value(), false, true), c.text);
        EXPECT_STREQ(p.GetName(), "");
        EXPECT_STREQ(p.GetLabel(), "");
    }
}

// When max is less than min + step, max is raised to min + step. For "M": min 5, step 1, max 5.2 <
// 6, so max becomes 6. The int range 4..4 widens to 4..5 the same way. An enum of four covers
// 0..3. Precision comes from the step, so 0.1 gives 1 and 1 gives 0.
TEST(IParam, DefinitionsSetKindRangeAndValue)
{
    struct Case
    {
        const char* what;
        std::function<void(IParam&)> define;
        Type type;
        double value, min, max, step;
        int precision;
    };
    const Case cases[] = {
        {"double, threshold", [](IParam& p) { p.DefineDouble("T", -100, -120, 0, 0.1, "dB"); },
         Type::Double, -100, -120, 0, 0.1, 1},
        {"double, max raised to min + step", [](IParam& p) { p.DefineDouble("M", 5, 5, 5.2, 1.0); },
         Type::Double, 5, 5, 6, 1, 0},
        {"int", [](IParam& p) { p.DefineInt("I", 2, 0, 3); }, Type::Int, 2, 0, 3, 1, 0},
        {"int, empty range widened", [](IParam& p) { p.DefineInt("I", 4, 4, 4); }, Type::Int, 4, 4,
         5, 1, 0},
        {"enum of four", [](IParam& p) { p.DefineEnum("E", 1, 4); }, Type::Enum, 1, 0, 3, 1, 0},
        {"bool true", [](IParam& p) { p.DefineBool("B", true); }, Type::Bool, 1, 0, 1, 1, 0},
        {"bool false", [](IParam& p) { p.DefineBool("B", false); }, Type::Bool, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IParam p;
        c.define(p);
        EXPECT_EQ(p.Type(), c.type);
        EXPECT_EQ(p.Value(), c.value);
        EXPECT_EQ(p.GetDefault(), c.value);
        EXPECT_EQ(p.GetMin(), c.min);
        EXPECT_EQ(p.GetMax(), c.max);
        EXPECT_EQ(p.GetStep(), c.step);
        EXPECT_EQ(p.GetDisplayPrecision(), c.precision);
    }
}

// GetDisplayTextAt returns the text at a list position and writes that entry's value through the
// pointer.
TEST(IParam, BoolGetsOffOnTextsAndNoLabel)
{
    IParam p;
    p.DefineBool("Bypass", true, "", "");
    ASSERT_EQ(p.CountDisplayTexts(), 2);
    int v = -1;
    EXPECT_STREQ(p.GetDisplayTextAt(0, &v), "off");
    EXPECT_EQ(v, 0);
    EXPECT_STREQ(p.GetDisplayTextAt(1, &v), "on");
    EXPECT_EQ(v, 1);
    EXPECT_STREQ(p.GetLabel(), "");
}

// The first Define call fixes the type and later ones of another kind do not change it. Range and
// step still follow the latest call, so an Int parameter can end up with step 0.01.
TEST(IParam, OutermostDefinitionDecidesTheType)
{
    IParam b;
    b.DefineBool("B", false);
    b.DefineInt("B", 0, 0, 1);
    EXPECT_EQ(b.Type(), Type::Bool);

    IParam i;
    i.DefineInt("I", 0, 0, 10);
    i.DefineDouble("I", 0.5, 0, 1, 0.01);
    EXPECT_EQ(i.Type(), Type::Int);
    EXPECT_EQ(i.GetStep(), 0.01); // the range and step follow the latest definition
}

// Precision is the number of decimals needed to show the step: 0.25 needs 2 and 2.0 needs 0. It is
// capped at 6, which is why 1e-7 gives 6. A zero step gives 0.
TEST(IParam, PrecisionFollowsTheStep)
{
    const struct
    {
        double step;
        int precision;
    } cases[] = {{1.0, 0},  {2.0, 0},   {0.5, 1},       {0.1, 1}, {0.25, 2},
                 {0.01, 2}, {0.001, 3}, {0.0000001, 6}, {0.0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        IParam p;
        p.DefineDouble("P", 0, 0, 10, c.step);
        EXPECT_EQ(p.GetDisplayPrecision(), c.precision);
    }
}

// A shape of 0 is ignored both by Define and by SetShape, so the earlier shape stays in force.
TEST(IParam, ShapeZeroKeepsThePreviousShape)
{
    IParam p;
    p.DefineDouble("P", 0, 0, 1, 0.1, "", "", 3.0);
    EXPECT_EQ(p.GetShape(), 3.0);
    p.DefineDouble("P", 0, 0, 1, 0.1, "", "", 0.0);
    EXPECT_EQ(p.GetShape(), 3.0);
    p.SetShape(0.0);
    EXPECT_EQ(p.GetShape(), 3.0);
    p.SetShape(2.0);
    EXPECT_EQ(p.GetShape(), 2.0);
}

// The mapping is min + (max - min) * n^shape. With shape 2, n = 0.5 gives 100 * 0.25 = 25, and
// ToNormalized(25) = (25/100)^(1/2) = 0.5. Inputs outside the range clamp to 0 or 1.
TEST(IParam, NormalisedMappingFollowsTheShape)
{
    IParam p;
    p.DefineDouble("P", 0, 0, 100, 0.1, "", "", 2.0);
    EXPECT_DOUBLE_EQ(p.FromNormalized(0.5), 25.0);
    EXPECT_DOUBLE_EQ(p.ToNormalized(25.0), 0.5);
    EXPECT_EQ(p.ToNormalized(-5.0), 0.0);
    EXPECT_EQ(p.ToNormalized(250.0), 1.0);

    // Both directions are inverses inside the range, for every taper.
    for (double shape : {0.5, 1.0, 2.0, 3.0})
    {
        IParam q;
        q.DefineDouble("Q", 0, -120, 12, 0.1, "", "", shape);
        // 0.0625 is exact in binary, so the loop lands exactly on 1.0 and includes it.
        for (double n = 0.0; n <= 1.0; n += 0.0625)
        {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " n " << n);
            EXPECT_NEAR(q.ToNormalized(q.FromNormalized(n)), n, 1e-12);
        }
    }
}

// A zero-width range maps to 0 instead of dividing by zero.
TEST(IParam, ZeroWidthRangeMapsToZero)
{
    IParam p;
    p.DefineDouble("P", 3, 3, 3, 0.0);
    EXPECT_EQ(p.ToNormalized(3.0), 0.0);
    EXPECT_EQ(p.GetNormalized(), 0.0);
}

// For Int parameters the mapped value is rounded half up: 0.5 * 3 = 1.5 becomes 2 and 0.4 * 3 =
// 1.2 becomes 1. A Double with step 1.0 is not rounded and keeps 1.5.
TEST(IParam, SetNormalizedRoundsAllButDoubles)
{
    IParam i;
    i.DefineInt("I", 0, 0, 3);
    i.SetNormalized(0.5); // 1.5 rounds up
    EXPECT_EQ(i.Value(), 2.0);
    i.SetNormalized(0.4); // 1.2 rounds down
    EXPECT_EQ(i.Value(), 1.0);

    IParam d;
    d.DefineDouble("D", 0, 0, 3, 1.0);
    d.SetNormalized(0.5);
    EXPECT_EQ(d.Value(), 1.5);
}

// A position of 1 must yield max exactly, even with shape 3 and fractional bounds where min +
// range * 1 could drift. Positions above 1 clamp to max.
TEST(IParam, SetNormalizedOneGivesExactlyMax)
{
    IParam a = Threshold();
    IParam b;
    b.DefineInt("I", 0, -3, 7);
    IParam c;
    c.DefineDouble("C", 0, 0.1, 0.7, 0.001, "", "", 3.0);
    IParam d;
    d.DefineEnum("E", 0, 5);
    for (IParam* p : {&a, &b, &c, &d})
    {
        SCOPED_TRACE(p->GetName());
        p->SetNormalized(1.0);
        EXPECT_EQ(p->Value(), p->GetMax());
        p->SetNormalized(1.5);
        EXPECT_EQ(p->Value(), p->GetMax());
    }
}

// NaN and infinities are ignored by both setters rather than clamped.
TEST(IParam, NonFiniteValuesLeaveTheValueUnchanged)
{
    IParam p;
    p.DefineDouble("P", 40, 0, 100, 0.1, "", "", 1.5);
    for (double bad : {kNaN, kInf, -kInf})
    {
        SCOPED_TRACE(bad);
        p.SetValueClamped(bad);
        EXPECT_EQ(p.Value(), 40.0);
        p.SetNormalized(bad);
        EXPECT_EQ(p.Value(), 40.0);
    }
    // A negative position on a fractional taper has no real value either.
    p.SetNormalized(-0.5);
    EXPECT_EQ(p.Value(), 40.0);
}

TEST(IParam, SetValueClampedLimitsToTheRange)
{
    const struct
    {
        double in, stored;
    } cases[] = {{200, 100}, {-5, 0}, {50, 50}, {0, 0}, {100, 100}, {1e300, 100}, {-1e300, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        IParam p;
        p.DefineDouble("P", 10, 0, 100, 0.1);
        p.SetValueClamped(c.in);
        EXPECT_EQ(p.Value(), c.stored);
    }
}

// The conversion is 10^(dB / 20): -6 dB gives about 0.501187, +12 dB about 3.981072, and 0 dB
// exactly 1.
TEST(IParam, DbToAmp)
{
    IParam p;
    p.DefineDouble("Gain", 0, -12, 12, 0.1, "dB");
    EXPECT_EQ(p.DbToAmp(), 1.0);
    p.SetValueClamped(-6.0);
    EXPECT_NEAR(p.DbToAmp(), 0.501187, 1e-6);
    p.SetValueClamped(-12.0);
    EXPECT_NEAR(p.DbToAmp(), 0.251189, 1e-6);
    p.SetValueClamped(12.0);
    EXPECT_NEAR(p.DbToAmp(), 3.981072, 1e-6);
}

TEST(IParam, FormatsNumbersAndDisplayTexts)
{
    IParam threshold = Threshold();
    IParam whole;
    whole.DefineDouble("W", 0, -10, 10, 1.0);
    IParam onOff;
    onOff.DefineBool("B", true);
    IParam tapered;
    tapered.DefineDouble("T", 0, 0, 100, 0.1, "", "", 2.0);
    IParam negated;
    negated.DefineDouble("N", 0, -10, 10, 0.5);
    negated.SetNegateDisplay(true);
    negated.AddDisplayText(2, "two");
    IParam emptyText;
    emptyText.DefineEnum("E", 0, 3);
    emptyText.AddDisplayText(1, "");

    const struct
    {
        const char* what;
        // Each case holds a reference, so the parameters above must outlive the cases array.
        const IParam& p;
        double v;
        bool isNormalized, useDisplayText;
        const char* expected;
    } cases[] = {
        {"one decimal", threshold, -100.0, false, true, "-100.0"},
        {"no decimals truncate down", whole, 2.99, false, true, "2"},
        {"no decimals truncate toward zero", whole, -0.4, false, true, "0"},
        {"negative whole", whole, -3.7, false, true, "-3"},
        {"display text", onOff, 1.0, false, true, "on"},
        {"display text not used", onOff, 1.0, false, false, "1"},
        {"display text from truncation", onOff, 0.9, false, true, "off"},
        {"normalised input", tapered, 0.5, true, true, "25.0"},
        {"negated", negated, 3.5, false, true, "-3.5"},
        {"negation spares display texts", negated, 2.0, false, true, "two"},
        {"empty display text prints the number", emptyText, 1.0, false, true, "1"},
        {"value beyond int range saturates", whole, 1e12, false, true, "2147483647"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Format(c.p, c.v, c.isNormalized, c.useDisplayText), c.expected);
    }
}

// About 300 digits of output are cut to 31 characters plus a terminator in the 32-byte buffer. The
// kept prefix still begins "-1000".
TEST(IParam, FormattingIsCutToTheBuffer)
{
    IParam p = Threshold();
    char out[32];
    p.FormatForHost(-1e300, false, out, true);
    EXPECT_EQ(std::strlen(out), 31u);
    EXPECT_EQ(std::string(out, 5), "-1000");

    char tiny[4];
    p.FormatForHost(-100.0, false, tiny, true);
    EXPECT_STREQ(tiny, "-10");
}

// The label is hidden only when the current value has a non-empty display text.
TEST(IParam, LabelIsHiddenOnlyBehindADisplayText)
{
    IParam e;
    e.DefineEnum("Mode", 0, 3, "steps");
    e.AddDisplayText(0, "low");
    e.AddDisplayText(1, "");
    EXPECT_STREQ(e.GetLabel(), ""); // value 0 shows "low"
    e.SetValueClamped(1);
    EXPECT_STREQ(e.GetLabel(), "steps"); // empty display text
    e.SetValueClamped(2);
    EXPECT_STREQ(e.GetLabel(), "steps"); // no display text
    EXPECT_STREQ(Threshold().GetLabel(), "dB");
}

// Lookup needs an exact, case-sensitive match of the whole text. On failure, including null text,
// it returns false and leaves the out value untouched. For value 1 the earlier "on" wins over the
// later "second one", which sits at list position 2. Out-of-range positions return "" and leave
// the out value as it was.
TEST(IParam, DisplayTextLookUps)
{
    IParam p;
    p.DefineBool("B", false);
    p.AddDisplayText(1, "second one");

    int v = -7;
    EXPECT_TRUE(p.LookUpDisplayText("on", &v));
    EXPECT_EQ(v, 1);
    v = -7;
    EXPECT_FALSE(p.LookUpDisplayText("ON", &v));
    EXPECT_FALSE(p.LookUpDisplayText("o", &v));
    EXPECT_FALSE(p.LookUpDisplayText(nullptr, &v));
    EXPECT_EQ(v, -7);

    EXPECT_STREQ(p.GetDisplayText(1), "on"); // the first entry for a value wins
    EXPECT_STREQ(p.GetDisplayText(5), "");
    EXPECT_STREQ(p.GetDisplayTextAt(2, &v), "second one");
    v = -7;
    EXPECT_STREQ(p.GetDisplayTextAt(3, &v), "");
    EXPECT_STREQ(p.GetDisplayTextAt(-1, &v), "");
    EXPECT_EQ(v, -7);
}

// Name, label, group and display texts each keep 31 characters. Lookup then matches the cut text.
TEST(IParam, LongTextsAreCutToTheirFields)
{
    const std::string longText(40, 'n');
    IParam p;
    p.DefineDouble(longText.c_str(), 0, 0, 1, 0.1, (longText + "l").c_str(),
                   (longText + "g").c_str());
    p.AddDisplayText(0, longText.c_str());
    const std::string cut(31, 'n');
    EXPECT_EQ(p.GetName(), cut);
    EXPECT_EQ(std::string(p.GetLabel()), ""); // value 0 has a display text
    EXPECT_EQ(p.GetGroup(), cut);
    EXPECT_EQ(p.GetDisplayText(0), cut);
    int v = 0;
    EXPECT_TRUE(p.LookUpDisplayText(cut.c_str(), &v));
}

// Define(record) dispatches on the record's kind. The Int "Order" record ignores its 0.25 step and
// steps by 1, so halfway maps to 1.5, which rounds to 2. "Switch" maps 0.5 to 1 the same way.
TEST(IParam, DefineFromATableRecordActsLikeTheKindsOwnDefinition)
{
    // A whole-number record whose step field says otherwise must still step by 1, and a
    // continuous one must keep its step: the record has to reach the right Define call.
    const struct
    {
        ParamRecord record;
        Type type;
        double step;
        double fromHalfway; // SetNormalized(0.5)
    } cases[] = {
        {{"Mix", ParamRecord::Kind::Double, 50.0, 0.0, 100.0, 0.1, "%"}, Type::Double, 0.1, 50.0},
        {{"Order", ParamRecord::Kind::Int, 1.0, 0.0, 3.0, 0.25, ""}, Type::Int, 1.0, 2.0},
        {{"Switch", ParamRecord::Kind::Int, 0.0, 0.0, 1.0, 1.0, ""}, Type::Int, 1.0, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.record.name);
        IParam p;
        p.Define(c.record);
        EXPECT_EQ(p.Type(), c.type);
        EXPECT_STREQ(p.GetName(), c.record.name);
        EXPECT_STREQ(p.GetLabel(), c.record.unit);
        EXPECT_EQ(p.Value(), c.record.defaultValue);
        EXPECT_EQ(p.GetMin(), c.record.minValue);
        EXPECT_EQ(p.GetMax(), c.record.maxValue);
        EXPECT_EQ(p.GetStep(), c.step);
        p.SetNormalized(0.5);
        EXPECT_EQ(p.Value(), c.fromHalfway);
    }
}
