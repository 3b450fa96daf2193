// SPDX-License-Identifier: MIT
// Controls on their own: which frame a value shows, how drags and the wheel move the value,
// option-click, double clicks, the first value from the plugin, and check-box clicks.
#include "EditorTestPlugin.h"
#include "IBitmapControl.h"
#include "IBitmapControlAnim2.h"
#include "IGraphicsOffscreen.h"
#include "IKnobMultiControl.h"
#include "IToggleButtonControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

/// The knob behaviour without a picture.
class Knob : public IKnobControl
{
public:
    using IKnobControl::IKnobControl;
    // Tests editor controls against EditorTestPlugin, whose guiChanges records values the controls
    // send and whose parameters take those values. They cover which strip frame a value selects
    // for knobs, plain bitmaps, check boxes and an animated logo. They cover how knob drags and
    // wheel steps move the normalized value under gearing, modifiers and clamping. They cover how
    // the first host value becomes the default that option-click and timed double clicks restore,
    // how check boxes flip, and what graying does. Knob returns from Draw without drawing, and
    // Strip builds strips from sizes and frame counts alone, so no picture is drawn.
    bool Draw(IGraphics*) override { return true; }
};

IBitmapStrip Strip(int w, int frameH, int frames)
{
    // The strip's height is frameH times frames, which makes each frame frameH pixels tall.
    return IBitmapStrip(nullptr, w, frameH * frames, frames);
}

struct FrameCase
{
    int frames;
    double value;
    int expected;
};

TEST(ControlFrames, KnobShowsTheFrameOfItsValue)
{
    // Frames are numbered from 1, and the cases fit rounding value × (frames − 1) to the nearest
    // whole number and adding 1. With 180 frames, 0.5 gives 89.5, which rounds to 90, giving frame
    // 91, and 0.4/179 gives 0.4, which rounds to 0, giving frame 1. Values outside 0 to 1 clamp,
    // and one frame always shows frame 1.
    const FrameCase cases[] = {
        {180, 0.0, 1},       {180, 0.5, 91}, {180, 1.0, 180}, {180, 1.0 / 179, 2},
        {180, 0.4 / 179, 1}, {4, 0.0, 1},    {4, 1.0 / 3, 2}, {4, 2.0 / 3, 3},
        {4, 1.0, 4},         {4, -0.5, 1},   {4, 7.0, 4},     {1, 0.7, 1},
    };
    EditorTestPlugin plugin;
    for (const FrameCase& c : cases)
    {
        IKnobMultiControl knob(&plugin, 0, 0, 0, Strip(40, 40, c.frames));
        knob.SetValue(c.value);
        EXPECT_EQ(knob.FrameForValue(), c.expected) << c.frames << " frames at " << c.value;
    }
}

TEST(ControlFrames, BitmapControlWithOneFrameIgnoresTheValue)
{
    EditorTestPlugin plugin;
    // 31 frames at 0.5 give 0.5 × 30 + 1 = frame 16, the same rounding as the knob.
    for (const FrameCase& c : {FrameCase{1, 0.9, 1}, FrameCase{31, 0.5, 16}, FrameCase{2, 1, 2}})
    {
        IBitmapControl bitmap(&plugin, 0, 0, -1, Strip(10, 10, c.frames));
        bitmap.SetValue(c.value);
        EXPECT_EQ(bitmap.FrameForValue(), c.expected) << c.frames << " frames at " << c.value;
    }
}

TEST(ControlFrames, CheckBoxShowsOnOnlyAtTheUpperClamp)
{
    EditorTestPlugin plugin;
    IToggleButtonControl box(&plugin, IRECT(0, 0, 20, 20), 6, Strip(20, 20, 2));
    // Unlike the knob's rounding, 0.999999 stays on frame 1: only the exact upper clamp shows
    // frame 2.
    for (const FrameCase& c : {FrameCase{2, 0.0, 1}, FrameCase{2, 0.5, 1},
                               FrameCase{2, 0.999999, 1}, FrameCase{2, 1.0, 2}})
    {
        box.SetValue(c.value);
        EXPECT_EQ(box.FrameForValue(), c.expected) << c.value;
    }
}

TEST(ControlFrames, LogoRunsUpAndBackOverTwoPeriods)
{
    EditorTestPlugin plugin;
    IBitmapControlAnim2 logo(&plugin, 0, 0, Strip(10, 10, 31), 0.5, true, true);
    // One pass takes 2000 ms; eased, it starts slowly, passes the middle frame half way and
    // reaches the last frame at step 30 of 62 (1935 ms), then comes back.
    EXPECT_EQ(logo.FrameAt(0), 0);
    EXPECT_EQ(logo.FrameAt(200), 0);
    EXPECT_NEAR(logo.FrameAt(1000), 15, 1);
    EXPECT_EQ(logo.FrameAt(1940), 30);
    // Each up-and-back cycle lasts 4000 ms, so at 4000 ms the logo is back at frame 0 and then
    // repeats the first pass.
    EXPECT_EQ(logo.FrameAt(4000), 0);
    EXPECT_EQ(logo.FrameAt(4000 + 1940), 30);
    // Stepping by 37 ms across a whole cycle checks that no time gives a frame outside 0 to 30 of
    // the 31-frame strip.
    for (uint64_t t = 0; t < 4000; t += 37)
    {
        EXPECT_GE(logo.FrameAt(t), 0);
        EXPECT_LE(logo.FrameAt(t), 30);
    }

    // The last argument switches the easing off, so frames advance evenly with time.
    IBitmapControlAnim2 linear(&plugin, 0, 0, Strip(10, 10, 31), 0.5, true, false);
    EXPECT_EQ(linear.FrameAt(1000), 15);
    EXPECT_EQ(linear.FrameAt(3000), 15); // on the way back: 2 x 31 - 1 - 46
    EXPECT_EQ(linear.FrameAt(3999), 0);
}

struct DragCase
{
    const char* what;
    IKnobControl::EDirection direction;
    int dX;
    int dY;
    IMouseFlags mod;
    double start;
    double expected;
};

TEST(KnobDrag, MovesTheValueByDistanceOverSizeAndGearing)
{
    // A 40 x 40 knob with gearing 4: a drag of its own height is a quarter of the range.
    const DragCase cases[] = {
        {"up by its height", IKnobControl::kVertical, 0, -40, IMouseFlags(true), 0.5, 0.75},
        {"down by its height", IKnobControl::kVertical, 0, 40, IMouseFlags(true), 0.5, 0.25},
        {"sideways moves a vertical knob not at all", IKnobControl::kVertical, 40, 0,
         IMouseFlags(true), 0.5, 0.5},
        {"shift: a fortieth", IKnobControl::kVertical, 0, -40, IMouseFlags(true, false, true), 0.5,
         0.525},
        {"control: a fortieth", IKnobControl::kVertical, 0, -40,
         IMouseFlags(true, false, false, true), 0.5, 0.525},
        {"past the top is clamped", IKnobControl::kVertical, 0, -400, IMouseFlags(true), 0.5, 1.0},
        {"past the bottom is clamped", IKnobControl::kVertical, 0, 400, IMouseFlags(true), 0.5,
         0.0},
        {"horizontal, rightwards", IKnobControl::kHorizontal, 40, 10, IMouseFlags(true), 0.5, 0.75},
        {"horizontal, mostly up", IKnobControl::kHorizontal, 10, -40, IMouseFlags(true), 0.5, 0.75},
    };
    // The change is −dY divided by height × gearing: −40/(40·4) moves 0.5 up to 0.75. Shift or
    // control cut that by ten to 0.025. A horizontal knob follows the larger of the two moves,
    // with right and up counting as increases.
    EditorTestPlugin plugin;
    for (const DragCase& c : cases)
    {
        Knob knob(&plugin, IRECT(100, 100, 140, 140), 2, c.direction, 4.0);
        knob.SetValue(c.start);
        knob.MouseDrag(0, 0, c.dX, c.dY, c.mod);
        EXPECT_NEAR(knob.GetValue(), c.expected, 1e-12) << c.what;
        ASSERT_FALSE(plugin.guiChanges.empty()) << c.what;
        EXPECT_NEAR(plugin.guiChanges.back().normalized, c.expected, 1e-12) << c.what;
        // Parameter 2 of the test plugin reads 100 times the normalized value.
        EXPECT_NEAR(plugin.GetParam(2)->Value(), 100.0 * c.expected, 1e-9) << c.what;
    }
}

TEST(KnobDrag, ZeroSizedKnobKeepsItsValue)
{
    EditorTestPlugin plugin;
    // The knob has zero width and height, so there is no size to divide the drag by and the value
    // must not move.
    Knob knob(&plugin, IRECT(5, 5, 5, 5), 2);
    knob.SetValue(0.3);
    knob.MouseDrag(0, 0, 3, -7, IMouseFlags(true));
    EXPECT_DOUBLE_EQ(knob.GetValue(), 0.3);
}

TEST(KnobWheel, StepsByAHundredthOrAThousandth)
{
    struct Case
    {
        int delta;
        IMouseFlags mod;
        double expected;
    };
    // Each wheel step is 0.01, or 0.001 with shift or control, and a large step count clamps at 1.
    const Case cases[] = {{1, IMouseFlags(), 0.51},
                          {-3, IMouseFlags(), 0.47},
                          {1, IMouseFlags(false, false, true), 0.501},
                          {2, IMouseFlags(false, false, false, true), 0.502},
                          {100, IMouseFlags(), 1.0}};
    EditorTestPlugin plugin;
    for (const Case& c : cases)
    {
        Knob knob(&plugin, IRECT(0, 0, 40, 40), 2);
        knob.SetValue(0.5);
        knob.MouseWheel(0, 0, c.mod, c.delta);
        EXPECT_NEAR(knob.GetValue(), c.expected, 1e-12) << c.delta;
    }
}

TEST(ControlValues, FirstValueFromThePluginBecomesTheDefaultWithoutRedraw)
{
    EditorTestPlugin plugin;
    Knob knob(&plugin, IRECT(0, 0, 40, 40), 2);
    // FinishRedraw clears the dirty state that a new control starts with, so the redraw checks
    // below see only what ValueFromHost does.
    knob.FinishRedraw(); // a new control starts dirty: settle it first
    ASSERT_FALSE(knob.NeedsRedraw());

    // The first host value sets both the value and the default without marking a redraw or
    // informing the plugin.
    knob.ValueFromHost(0.3);
    EXPECT_DOUBLE_EQ(knob.GetValue(), 0.3);
    EXPECT_DOUBLE_EQ(knob.GetDefaultValue(), 0.3);
    EXPECT_FALSE(knob.NeedsRedraw());
    EXPECT_TRUE(plugin.guiChanges.empty());

    knob.ValueFromHost(0.3);
    EXPECT_FALSE(knob.NeedsRedraw()) << "an unchanged value is not redrawn";

    // A later host value moves the value and asks for a redraw, but leaves the default at the
    // first host value.
    knob.ValueFromHost(0.6);
    EXPECT_DOUBLE_EQ(knob.GetDefaultValue(), 0.3);
    EXPECT_TRUE(knob.NeedsRedraw());
    EXPECT_TRUE(knob.IsRedrawPending());
    EXPECT_TRUE(plugin.guiChanges.empty()) << "the plugin's own value is not sent back";
}

TEST(ControlValues, OptionClickRestoresTheDefaultOnlyWhenOneIsKnown)
{
    const IMouseFlags option(true, false, false, false, true);
    EditorTestPlugin plugin;

    Knob fresh(&plugin, IRECT(0, 0, 40, 40), 2);
    fresh.SetValue(0.8);
    // No host value has arrived yet, so there is no default: option-click changes nothing and
    // sends nothing.
    fresh.MouseDown(1, 1, option);
    EXPECT_DOUBLE_EQ(fresh.GetValue(), 0.8);
    EXPECT_TRUE(plugin.guiChanges.empty());

    Knob pushed(&plugin, IRECT(0, 0, 40, 40), 2);
    pushed.ValueFromHost(0.2);
    pushed.SetValue(0.8);
    pushed.MouseDown(1, 1, option);
    EXPECT_DOUBLE_EQ(pushed.GetValue(), 0.2);
    ASSERT_EQ(plugin.guiChanges.size(), 1u);
    EXPECT_DOUBLE_EQ(plugin.guiChanges[0].normalized, 0.2);
}

TEST(ControlValues, DoubleClickWithinTheWindowRestoresTheDefault)
{
    struct Case
    {
        uint64_t gapMs;
        bool takenAsDoubleClick;
    };
    EditorTestPlugin plugin;
    // A gap of up to 250 ms inclusive counts as a double click; 251 ms does not.
    for (const Case& c : {Case{0, true}, Case{250, true}, Case{251, false}, Case{5000, false}})
    {
        // The editor's clock times the clicks.
        IGraphicsOffscreen editor(&plugin, 100, 100, 0, "");
        auto* knob = new Knob(&plugin, IRECT(0, 0, 40, 40), 2);
        editor.AddControl(knob);
        knob->ValueFromHost(0.2);
        knob->SetValue(0.8);
        // The editor's clock times both clicks; the first MouseDown stamps its time and
        // MouseDoubleClick compares against it.
        editor.SetClock(10000);
        knob->MouseDown(1, 1, IMouseFlags(true));
        editor.SetClock(10000 + c.gapMs);
        EXPECT_EQ(knob->MouseDoubleClick(1, 1, IMouseFlags(true)), c.takenAsDoubleClick) << c.gapMs;
        EXPECT_DOUBLE_EQ(knob->GetValue(), c.takenAsDoubleClick ? 0.2 : 0.8) << c.gapMs;
    }
}

TEST(CheckBox, ClickInsideFlipsBetweenTheClamps)
{
    struct Case
    {
        double start;
        int x;
        IMouseFlags mod;
        double expected;
        bool informs;
    };
    // A click inside the box sets 1 when the value is at the lower clamp and 0 otherwise. A click
    // outside still sends the unchanged value. Option-click and the right button leave the value
    // alone and send nothing.
    const Case cases[] = {
        {0.0, 5, IMouseFlags(true), 1.0, true},
        {1.0, 5, IMouseFlags(true), 0.0, true},
        {0.5, 5, IMouseFlags(true), 0.0, true},  // anything but the lower clamp goes to it
        {0.0, 25, IMouseFlags(true), 0.0, true}, // outside: no flip, still sent
        {0.0, 5, IMouseFlags(true, false, false, false, true), 0.0, false}, // option: no flip
        {0.0, 5, IMouseFlags(false, true), 0.0, false}, // right button: value entry (off)
    };
    for (const Case& c : cases)
    {
        EditorTestPlugin plugin;
        // A 40-pixel-tall strip of 2 frames gives 20-pixel frames, matching the 20 × 20 box.
        IToggleButtonControl box(&plugin, IRECT(0, 0, 20, 20), 6, IBitmapStrip(nullptr, 20, 40, 2));
        box.SetValue(c.start);
        box.MouseDown(c.x, 5, c.mod);
        EXPECT_DOUBLE_EQ(box.GetValue(), c.expected) << c.start << " at x " << c.x;
        EXPECT_EQ(!plugin.guiChanges.empty(), c.informs) << c.start << " at x " << c.x;
        if (c.informs)
        {
            EXPECT_DOUBLE_EQ(plugin.GetParam(6)->Value(), c.expected);
        }
    }
}

TEST(ControlFlags, GrayingDrawsAtAQuarterAndMarksDirty)
{
    EditorTestPlugin plugin;
    Knob knob(&plugin, IRECT(0, 0, 40, 40), 1);
    knob.FinishRedraw();
    // Graying draws the control at a quarter weight and marks it dirty, but sends nothing to the
    // plugin.
    knob.SetGrayed(true);
    EXPECT_TRUE(knob.IsGrayed());
    EXPECT_FLOAT_EQ(knob.GetBlend().weight, 0.25f);
    EXPECT_TRUE(knob.NeedsRedraw());
    knob.SetGrayed(false);
    EXPECT_FLOAT_EQ(knob.GetBlend().weight, 1.0f);
    EXPECT_TRUE(plugin.guiChanges.empty()) << "graying is not a user change";
}

} // namespace
