// SPDX-License-Identifier: MIT
// The editor core through its off-screen platform: the bitmap cache, mouse and key routing,
// the dirty and pending cycle with the idle tick, painting, and value entry.
#include "ArtFolder.h"
#include "EditorTestPlugin.h"
#include "IBitmapControl.h"
#include "ICaptionControl.h"
#include "IGraphicsOffscreen.h"
#include "IHelpButtonControl.h"
#include "IKnobMultiControl.h"
#include "PngBytes.h"
#include "RasterPng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{

// Solid colour of the generated background: wherever a test finds this pixel, nothing was painted
// over the background there.
constexpr RasterPixel kBackgroundColour = RasterRGBA(90, 90, 90, 255);

/// A control that records what the editor asks of it.
class ProbeControl : public IControl
{
public:
    // A parameter of -1 binds the probe to no parameter, which the gesture and last-clicked checks
    // rely on for plain probes.
    ProbeControl(IAudioPlugin* plugin, const IRECT& r, int param = -1) : IControl(plugin, r, param)
    {}
    bool Draw(IGraphics*) override
    {
        // Counted so the painting tests can tell which controls a dirty area or a strict redraw
        // reached.
        ++draws;
        return true;
    }
    void Idle() override { ++idles; }
    void MouseDown(int x, int y, const IMouseFlags& m) override
    {
        ++downs;
        // Passes on to IControl::MouseDown so the base press handling still runs besides the
        // count.
        IControl::MouseDown(x, y, m);
    }
    void MouseUp(int, int, const IMouseFlags&) override { ++ups; }
    void MouseDrag(int, int, int dX, int dY, const IMouseFlags&) override
    {
        // Only the deltas are kept, so the drag test can check that the editor derives each
        // movement from the previous pointer position.
        drags.push_back({dX, dY});
    }
    bool MouseDoubleClick(int, int, const IMouseFlags&) override
    {
        ++doubleClicks;
        return true;
    }
    void MouseOver(int, int, const IMouseFlags&) override { ++overs; }
    void MouseOut() override { ++outs; }
    bool KeyDown(int, int, int key) override
    {
        keys.push_back(key);
        // Returning false lets the key fall through to the key catcher, as the key routing test
        // checks with its shy probe.
        return consumesKeys;
    }

    // Every counter starts at zero and is only read back after the editor has been driven.
    int draws = 0, idles = 0, downs = 0, ups = 0, doubleClicks = 0, overs = 0, outs = 0;
    std::vector<std::pair<int, int>> drags;
    std::vector<int> keys;
    bool consumesKeys = true;
};

/// An editor over a folder of generated art, with its paint bitmap made.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Same 200 by 150 as the editor, so the background covers every pixel PixelAt can read.
        art.WriteSolid("background.png", 200, 150, kBackgroundColour);
        // 180 frames of 20 by 20 stacked vertically, giving a 20 by 3600 strip.
        art.WriteStrip("knob.png", 20, 20, 180);
        editor = std::make_unique<IGraphicsOffscreen>(&plugin, 200, 150, 0, art.Path());
        // Makes the paint bitmap PixelAt reads; editors built inside a test without this call
        // never have their pixels read.
        editor->CreateBitmaps();
        editor->SetClock(1000);
    }

    // Row y first, then column x, with no bounds check, so callers keep x below 200 and y below
    // 150.
    RasterPixel PixelAt(int x, int y) const { return RasterRow(*editor->PaintBitmap(), y)[x]; }

    template <class T>
    T* Add(T* control)
    {
        // Returning the argument with its own type lets a test keep a typed handle after handing
        // the control to the editor.
        editor->AddControl(control);
        return control;
    }

    EditorTestPlugin plugin;
    ArtFolder art;
    std::unique_ptr<IGraphicsOffscreen> editor;
};

// ---- Bitmap cache -----------------------------------------------------------------------

TEST_F(EditorFixture, BitmapCacheKeepsTheFirstFileOfAnId)
{
    art.WriteStrip("first.png", 12, 8, 1);
    art.WriteStrip("second.png", 30, 30, 1);
    // The first load under id 7104 decides which file the cache holds for that id.
    const IBitmapStrip a = editor->LoadStrip(7104, "resources/img/first.png", 1);
    // Same id with another file and frame count: the cached 12 by 8 bitmap comes back, and only N
    // follows this call.
    const IBitmapStrip b = editor->LoadStrip(7104, "resources/img/second.png", 2);
    ASSERT_NE(a.bitmap, nullptr);
    EXPECT_EQ(b.bitmap, a.bitmap);
    EXPECT_EQ(b.W, 12);
    EXPECT_EQ(b.H, 8);
    EXPECT_EQ(b.N, 2) << "the frame count is the caller's";

    // An editor over a folder that does not exist still gets the bitmap, because the cache is
    // keyed by id across editors.
    IGraphicsOffscreen other(&plugin, 10, 10, 0, "/nonexistent");
    EXPECT_EQ(other.LoadStrip(7104, "x.png", 1).bitmap, a.bitmap) << "shared by all editors";
}

TEST_F(EditorFixture, MissingBitmapGivesAPlaceholderAndIsNotCached)
{
    // A missing file yields a null bitmap sized as a placeholder with its three frames stacked, so
    // H is three placeholder heights.
    const IBitmapStrip missing = editor->LoadStrip(7105, "resources/img/late.png", 3);
    EXPECT_EQ(missing.bitmap, nullptr);
    EXPECT_EQ(missing.W, IGraphics::kPlaceholderSize);
    EXPECT_EQ(missing.H, 3 * IGraphics::kPlaceholderSize);
    ASSERT_EQ(editor->MissingResources().size(), 1u);
    EXPECT_EQ(editor->MissingResources()[0], "resources/img/late.png");

    // Writing the file afterwards and loading the same id again must succeed, because the earlier
    // failure was not cached.
    art.WriteStrip("late.png", 16, 16, 3);
    const IBitmapStrip found = editor->LoadStrip(7105, "resources/img/late.png", 3);
    ASSERT_NE(found.bitmap, nullptr) << "a failed load must not stick to its id";
    // Three 16-pixel frames stacked give 48.
    EXPECT_EQ(found.H, 48);
    // The earlier miss stays in the list after the later success.
    EXPECT_EQ(editor->MissingResources().size(), 1u);
}

TEST_F(EditorFixture, UndecodableBitmapIsTreatedAsMissing)
{
    // Starts with the PNG signature but holds nothing decodable after it.
    std::ofstream(art.File("broken.png")) << "\x89PNG\r\n\x1a\n not really";
    EXPECT_EQ(editor->LoadStrip(7106, "broken.png", 1).bitmap, nullptr);
    EXPECT_EQ(editor->MissingResources().size(), 1u);
}

TEST_F(EditorFixture, BackgroundGoesBeneathEverything)
{
    auto* knob =
        Add(new IKnobMultiControl(&plugin, 10, 10, 2, editor->LoadStrip(7110, "knob.png", 180)));
    // Set after the knob, yet the background is placed at index 0 and the knob moves up to 1.
    editor->SetBackground(7111, "background.png");
    ASSERT_EQ(editor->NControls(), 2);
    EXPECT_EQ(editor->GetControl(1), knob);
    // The background spans the whole 200 by 150 editor.
    EXPECT_EQ(editor->GetControl(0)->GetRECT(), IRECT(0, 0, 200, 150));
    EXPECT_EQ(editor->GetControl(0)->GetGraphics(), editor.get());
}

// ---- Routing ------------------------------------------------------------------------------

TEST_F(EditorFixture, ControlUnderThePointerIsTheTopmostThatTakesTheMouse)
{
    // Indices follow the order of adding, and a later control lies above an earlier one.
    Add(new ProbeControl(&plugin, IRECT(0, 0, 200, 150)));                 // 0 background
    Add(new ProbeControl(&plugin, IRECT(10, 10, 50, 50), 2));              // 1
    Add(new ProbeControl(&plugin, IRECT(30, 30, 70, 70), 4));              // 2 over 1
    auto* hidden = Add(new ProbeControl(&plugin, IRECT(80, 80, 90, 90)));  // 3
    auto* deaf = Add(new ProbeControl(&plugin, IRECT(100, 0, 120, 20)));   // 4
    auto* gray = Add(new ProbeControl(&plugin, IRECT(0, 80, 20, 100), 1)); // 5
    auto* grayMO = Add(new ProbeControl(&plugin, IRECT(40, 80, 60, 100))); // 6
    // A zero-sized rectangle that nothing can hit, so (150,0) falls through to the background.
    Add(new ProbeControl(&plugin, IRECT(150, 0, 150, 0)));                 // 7 empty
    hidden->SetHidden(true);
    deaf->SetIgnoresMouse(true);
    gray->SetGrayed(true);
    grayMO->SetGrayed(true);
    grayMO->SetMOWhenGrayed(true);

    struct Case
    {
        int x, y;
        bool forMouseOver;
        int expected;
    };
    // Traces: (49,49) lies in 1 and 2 and gives 2, the upper one; (50,50) gives 2 because right
    // and bottom edges are exclusive and 1 ends at 50; hidden 3, mouse-ignoring 4 and grayed 5
    // give 0; grayed 6 answers only the mouse-over lookup; points outside the editor give -1.
    const Case cases[] = {
        {15, 15, false, 1},  {35, 35, false, 2}, {49, 49, false, 2},  {50, 50, false, 2},
        {69, 69, false, 2},  {70, 70, false, 0}, {9, 9, false, 0},    {85, 85, false, 0},
        {110, 10, false, 0}, {10, 90, false, 0}, {10, 90, true, 0},   {50, 90, false, 0},
        {50, 90, true, 6},   {150, 0, false, 0}, {-1, -1, false, -1}, {200, 150, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor->ControlAt(c.x, c.y, c.forMouseOver), c.expected)
            << c.x << "," << c.y << (c.forMouseOver ? " (mouse-over)" : "");
}

TEST_F(EditorFixture, PressDragReleaseStaysWithTheCapturedControl)
{
    Add(new ProbeControl(&plugin, IRECT(0, 0, 200, 150)));
    auto* knob = Add(new ProbeControl(&plugin, IRECT(10, 10, 50, 50), 2));
    const IMouseFlags left(true);

    // The press captures index 1 and begins a gesture on its parameter 2.
    editor->MouseDown(20, 20, left);
    EXPECT_EQ(editor->MouseCapture(), 1);
    EXPECT_EQ(plugin.GestureBegins(), std::vector<int>{2});
    EXPECT_EQ(editor->LastClickedParam(), 2);
    // A drag to the same point as the press is not forwarded.
    editor->MouseDrag(20, 20, left); // no movement: not forwarded
    editor->MouseDrag(25, 12, left);
    editor->MouseDrag(180, 140, left); // far outside: still the knob's
    editor->MouseDrag(180, 140, left);
    editor->MouseUp(180, 140, left);
    EXPECT_EQ(knob->downs, 1);
    // Deltas from the last position: 20,20 to 25,12 gives 5,-8, then 25,12 to 180,140 gives
    // 155,128; the repeated 180,140 adds nothing.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5, -8}, {155, 128}}), knob->drags);
    EXPECT_EQ(knob->ups, 1);
    EXPECT_EQ(plugin.GestureEnds(), std::vector<int>{2});
    // The release ends the gesture and clears the capture to -1.
    EXPECT_EQ(editor->MouseCapture(), -1);

    editor->MouseDrag(30, 30, left); // nothing captured: nobody hears it
    EXPECT_EQ(knob->drags.size(), 2u);
}

TEST_F(EditorFixture, ControlsWithoutParameterSendNoGestures)
{
    Add(new ProbeControl(&plugin, IRECT(0, 0, 200, 150)));
    editor->MouseDown(5, 5, IMouseFlags(true));
    editor->MouseUp(5, 5, IMouseFlags(true));
    EXPECT_TRUE(plugin.GestureBegins().empty());
    EXPECT_TRUE(plugin.GestureEnds().empty());
    // With no parameter on the pressed control the last clicked parameter stays -1.
    EXPECT_EQ(editor->LastClickedParam(), -1);
}

TEST_F(EditorFixture, DoubleClickCapturesOnlyControlsThatTakeItAsAClick)
{
    auto* plain = Add(new ProbeControl(&plugin, IRECT(0, 0, 100, 150)));
    auto* single = Add(new ProbeControl(&plugin, IRECT(100, 0, 200, 150)));
    single->SetDblAsSingleClick(true);

    // A plain control gets MouseDoubleClick, yet the editor reports false and captures nothing.
    EXPECT_FALSE(editor->MouseDoubleClick(10, 10, IMouseFlags(true)));
    EXPECT_EQ(plain->doubleClicks, 1);
    EXPECT_EQ(editor->MouseCapture(), -1);

    // A control that takes double-clicks as single clicks gets MouseDown instead and is captured,
    // index 1.
    EXPECT_TRUE(editor->MouseDoubleClick(110, 10, IMouseFlags(true)));
    EXPECT_EQ(single->doubleClicks, 0);
    EXPECT_EQ(single->downs, 1);
    EXPECT_EQ(editor->MouseCapture(), 1);
}

TEST_F(EditorFixture, KeysGoToTheControlAboveTheBackgroundThenToTheCatcher)
{
    auto* background = Add(new ProbeControl(&plugin, IRECT(0, 0, 200, 150)));
    auto* eager = Add(new ProbeControl(&plugin, IRECT(10, 10, 50, 50)));
    auto* shy = Add(new ProbeControl(&plugin, IRECT(60, 10, 90, 50)));
    shy->consumesKeys = false;

    // Only the background lies at 150,100 and index 0 is skipped for keys, so without a catcher
    // the key is not consumed.
    EXPECT_FALSE(editor->KeyDown(150, 100, 'a')) << "no catcher: not consumed";
    EXPECT_TRUE(background->keys.empty()) << "the background never gets keys";
    EXPECT_TRUE(editor->KeyDown(20, 20, 'b'));
    EXPECT_EQ(eager->keys, std::vector<int>{'b'});

    auto* catcher = new ProbeControl(&plugin, IRECT());
    // The catcher has an empty rectangle; it is reached only as the fallback for unconsumed keys.
    editor->SetKeyCatcher(catcher);
    EXPECT_TRUE(editor->KeyDown(150, 100, 'c'));
    // The shy probe sees 'd' first and declines it, so the catcher gets it as well.
    EXPECT_TRUE(editor->KeyDown(70, 20, 'd'));
    EXPECT_EQ(shy->keys, std::vector<int>{'d'});
    EXPECT_EQ(catcher->keys, (std::vector<int>{'c', 'd'}));
}

TEST_F(EditorFixture, MouseOverTracksOneControlAtATime)
{
    Add(new ProbeControl(&plugin, IRECT(0, 0, 200, 150)));
    auto* a = Add(new ProbeControl(&plugin, IRECT(10, 10, 50, 50)));
    auto* b = Add(new ProbeControl(&plugin, IRECT(60, 10, 90, 50)));

    // Mouse-over tracking must be turned on with HandleMouseOver before MouseOver reaches any
    // control.
    EXPECT_FALSE(editor->MouseOver(20, 20, IMouseFlags())) << "tracking is off by default";
    EXPECT_EQ(a->overs, 0);

    editor->HandleMouseOver(true);
    EXPECT_TRUE(editor->MouseOver(20, 20, IMouseFlags()));
    // A move inside the same control calls its MouseOver again without a MouseOut.
    EXPECT_TRUE(editor->MouseOver(21, 20, IMouseFlags()));
    EXPECT_EQ(a->outs, 0);
    // Crossing to b sends MouseOut to a and then MouseOver to b, which becomes the tracked index
    // 2.
    EXPECT_TRUE(editor->MouseOver(70, 20, IMouseFlags()));
    EXPECT_EQ(a->overs, 2);
    EXPECT_EQ(a->outs, 1);
    EXPECT_EQ(b->overs, 1);
    EXPECT_EQ(editor->MouseOverIdx(), 2);
    // Leaving the editor sends MouseOut to the tracked control and resets the index to -1.
    editor->MouseOut();
    EXPECT_EQ(b->outs, 1);
    EXPECT_EQ(editor->MouseOverIdx(), -1);
}

TEST_F(EditorFixture, ValuesFromThePluginReachOnlyTheirControls)
{
    auto* freq = Add(new ProbeControl(&plugin, IRECT(0, 0, 10, 10), 1));
    auto* mix = Add(new ProbeControl(&plugin, IRECT(10, 0, 20, 10), 2));
    auto* aux = Add(new ProbeControl(&plugin, IRECT(20, 0, 30, 10), 5));
    // The aux probe listens to parameter 2 as an extra parameter, besides its own 5.
    aux->AddAuxParam(2);

    editor->ValueFromHost(2, 75.0, false); // plain value, PhantomMix 0..100
    // A plain 75 in the 0 to 100 range normalises to 0.75 and reaches only controls on parameter
    // 2, including the aux slot.
    EXPECT_DOUBLE_EQ(mix->GetValue(), 0.75);
    EXPECT_DOUBLE_EQ(freq->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(aux->GetAuxParam(0)->value, 0.75);
    EXPECT_DOUBLE_EQ(aux->GetValue(), 0.0);

    // With the normalised flag set, 0.25 is passed through unchanged.
    editor->ValueFromHost(1, 0.25, true);
    EXPECT_DOUBLE_EQ(freq->GetValue(), 0.25);
    // An index outside the plugin's ten parameters is ignored.
    editor->ValueFromHost(42, 1.0, false); // no such parameter: nothing
}

// ---- Dirty cycle and painting -----------------------------------------------------------

TEST_F(EditorFixture, ChangedControlIsPaintedTwiceThenRests)
{
    auto* background = Add(new ProbeControl(&plugin, IRECT(0, 0, 200, 150)));
    auto* knob = Add(new ProbeControl(&plugin, IRECT(10, 10, 50, 50), 2));
    auto* far = Add(new ProbeControl(&plugin, IRECT(100, 100, 120, 120), 4));
    // Turns off strict redraw so that only dirty rectangles get painted in this test.
    editor->SetStrictRedraw(false);
    IRECT dirty;
    // Newly added controls start dirty, so the first collection covers all three, giving the whole
    // editor.
    ASSERT_TRUE(editor->CollectDirtyArea(&dirty));
    EXPECT_EQ(dirty, IRECT(0, 0, 200, 150));
    EXPECT_TRUE(editor->PaintArea(dirty));
    EXPECT_EQ(background->draws, 1);
    EXPECT_EQ(knob->draws, 1);
    EXPECT_EQ(far->draws, 1);
    // After painting, nothing is left dirty and the returned area is empty.
    EXPECT_FALSE(editor->CollectDirtyArea(&dirty));
    EXPECT_TRUE(dirty.Empty());

    knob->ValueFromHost(0.5); // first value: becomes the default, no redraw
    EXPECT_FALSE(editor->CollectDirtyArea(&dirty));
    // The second value differs, marking the knob dirty and pending.
    knob->ValueFromHost(0.7);
    // Tick 1: drawn, pending moves into dirty; tick 2: drawn again; tick 3: at rest.
    for (int tick = 1; tick <= 2; ++tick)
    {
        ASSERT_TRUE(editor->CollectDirtyArea(&dirty)) << tick;
        EXPECT_EQ(dirty, IRECT(10, 10, 50, 50));
        editor->PaintArea(dirty);
        EXPECT_EQ(knob->draws, 1 + tick);
        EXPECT_EQ(background->draws, 1 + tick) << "what lies beneath is repainted first";
        // Only controls overlapping the knob's rectangle are repainted.
        EXPECT_EQ(far->draws, 1) << "controls away from the change are left alone";
    }
    // Tick 3 finds nothing to paint.
    EXPECT_FALSE(editor->CollectDirtyArea(&dirty));
}

TEST_F(EditorFixture, IdleRunsOnEverySecondTick)
{
    auto* probe = Add(new ProbeControl(&plugin, IRECT(0, 0, 10, 10)));
    std::vector<int> idlesAfterTick;
    for (int tick = 0; tick < 6; ++tick)
    {
        // A null area still counts as a tick for Idle.
        editor->CollectDirtyArea(nullptr);
        idlesAfterTick.push_back(probe->idles);
    }
    // Idle runs on the second, fourth and sixth calls, so the counts read 0,1,1,2,2,3.
    EXPECT_EQ(idlesAfterTick, (std::vector<int>{0, 1, 1, 2, 2, 3}));
}

TEST_F(EditorFixture, NothingToPaintIsNotAFailure)
{
    // No controls: painting succeeds and nothing is presented.
    EXPECT_TRUE(editor->PaintArea(IRECT(0, 0, 200, 150)));
    EXPECT_TRUE(editor->Presents().empty());
}

TEST_F(EditorFixture, StrictRedrawPaintsEveryControlMeetingTheArea)
{
    auto* inside = Add(new ProbeControl(&plugin, IRECT(10, 10, 20, 20)));
    // It ends exactly on the area's left and top edge and is still painted, while one starting at
    // the area's right and bottom edge is not.
    auto* touching = Add(new ProbeControl(&plugin, IRECT(0, 0, 5, 5)));   // ends on the edge
    auto* beyond = Add(new ProbeControl(&plugin, IRECT(20, 20, 40, 40))); // starts past it
    auto* hidden = Add(new ProbeControl(&plugin, IRECT(10, 10, 20, 20)));
    hidden->SetHidden(true);
    EXPECT_TRUE(editor->PaintArea(IRECT(5, 5, 20, 20)));
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(touching->draws, 1);
    EXPECT_EQ(beyond->draws, 0);
    EXPECT_EQ(hidden->draws, 0);
    ASSERT_EQ(editor->Presents().size(), 1u);
    // One present covering exactly the painted area, not an overlay.
    EXPECT_EQ(editor->Presents()[0].rect, IRECT(5, 5, 20, 20));
    EXPECT_FALSE(editor->Presents()[0].overlay);
    // An empty rectangle paints no control at all.
    editor->PaintArea(IRECT());
    EXPECT_EQ(inside->draws, 1) << "an empty area paints nothing";
}

TEST_F(EditorFixture, KnobPaintsTheFrameOfItsValue)
{
    editor->SetBackground(7120, "background.png");
    auto* knob =
        Add(new IKnobMultiControl(&plugin, 30, 40, 2, editor->LoadStrip(7121, "knob.png", 180)));
    editor->SetStrictRedraw(false);
    // Sets the default first, so the following 0.5 counts as a change and is painted by RunTimer.
    knob->ValueFromHost(0.0);
    knob->ValueFromHost(0.5);
    editor->RunTimer();
    // Frames run from 1 at 0.0 to 180 at 1.0; 0.5 is 89.5 of 179 steps above frame 1, which lands
    // on frame 91.
    EXPECT_EQ(ArtFolder::FrameOf(PixelAt(30, 40)), 91);
    EXPECT_EQ(ArtFolder::FrameOf(PixelAt(49, 59)), 91);
    // One pixel left of the knob and one past its bottom-right corner, the background shows, so
    // the knob covers exactly 30..49 by 40..59.
    EXPECT_EQ(PixelAt(29, 40), kBackgroundColour);
    EXPECT_EQ(PixelAt(50, 59), kBackgroundColour);

    knob->ValueFromHost(1.0);
    editor->RunTimer();
    EXPECT_EQ(ArtFolder::FrameOf(PixelAt(40, 50)), 180);
}

TEST_F(EditorFixture, GrayedKnobIsDrawnAtAQuarterOverTheBackground)
{
    editor->SetBackground(7130, "background.png");
    auto* knob =
        Add(new IKnobMultiControl(&plugin, 30, 40, 2, editor->LoadStrip(7131, "knob.png", 180)));
    editor->SetStrictRedraw(false);
    knob->ValueFromHost(0.0);
    // Value 0.0 shows frame 1, whose colour the blend below is checked against.
    knob->SetGrayed(true);
    editor->PaintAll();
    const RasterPixel frame = ArtFolder::FrameColour(1);
    const RasterPixel shown = PixelAt(35, 45);
    // Weight 64 of 256 with an opaque source: s + (d - s) x 192 / 256 per component.
    auto mix = [](int s, int d) { return s + (d - s) * 192 / 256; };
    EXPECT_EQ(RasterRed(shown), mix(RasterRed(frame), 90));
    EXPECT_EQ(RasterGreen(shown), mix(RasterGreen(frame), 90));
    EXPECT_EQ(RasterBlue(shown), mix(RasterBlue(frame), 90));

    // Clears the plugin's gesture records so that only the presses below are checked.
    plugin.ClearReports();
    editor->MouseDown(35, 45, IMouseFlags(true));
    editor->MouseDrag(35, 0, IMouseFlags(true));
    editor->MouseUp(35, 0, IMouseFlags(true));
    EXPECT_TRUE(plugin.guiChanges.empty()) << "a grayed knob ignores the mouse";
    EXPECT_TRUE(plugin.GestureBegins().empty());
}

TEST_F(EditorFixture, OverlappingControlsAreRepaintedInTheirStackingOrder)
{
    editor->SetBackground(7140, "background.png");
    const IBitmapStrip strip = editor->LoadStrip(7141, "knob.png", 180);
    // Both knobs share one strip; the upper knob at 30,30 overlaps the lower one's 30..39 corner.
    auto* under = Add(new IKnobMultiControl(&plugin, 20, 20, 2, strip));
    auto* over = Add(new IKnobMultiControl(&plugin, 30, 30, 4, strip));
    editor->SetStrictRedraw(false);
    under->ValueFromHost(0.0);
    over->ValueFromHost(1.0);
    editor->PaintAll();
    under->ValueFromHost(0.5);
    editor->RunTimer();
    // The lower knob's change is repainted at 22,22, frame 91, the value 0.5 as above.
    EXPECT_EQ(ArtFolder::FrameOf(PixelAt(22, 22)), 91);
    // Repainting the overlap in stacking order draws the upper knob after the lower one, keeping
    // frame 180 at 35,35.
    EXPECT_EQ(ArtFolder::FrameOf(PixelAt(35, 35)), 180) << "the upper control stays on top";
}

TEST_F(EditorFixture, MissingBitmapIsDrawnAsACrossedBox)
{
    editor->SetBackground(7150, "background.png");
    auto* knob =
        Add(new IKnobMultiControl(&plugin, 30, 40, 2, editor->LoadStrip(7151, "gone.png", 180)));
    editor->PaintAll();
    const IRECT r = knob->GetRECT();
    // With no file the placeholder size sets a 40 by 40 box.
    ASSERT_EQ(r, IRECT(30, 40, 70, 80));
    // Corners and diagonals are the line colour, the rest of the box the fill, and the
    // background around it stays.
    EXPECT_EQ(PixelAt(30, 40), PixelAt(69, 79));
    // 50,60 is the centre of the box, on both diagonals.
    EXPECT_EQ(PixelAt(30, 40), PixelAt(50, 60));
    // 40,45 lies off both diagonals, so it shows the fill.
    EXPECT_NE(PixelAt(30, 40), PixelAt(40, 45));
    EXPECT_NE(PixelAt(40, 45), kBackgroundColour);
    EXPECT_EQ(PixelAt(29, 40), kBackgroundColour);
    EXPECT_EQ(PixelAt(70, 80), kBackgroundColour);
}

TEST_F(EditorFixture, BitmapsAreDecodedOnTheirFirstDrawByAnyEditor)
{
    // Decodes are counted process-wide, so the test compares against a count taken at its start.
    const long long before = RasterPngDecodeCount();
    editor->SetBackground(7160, "background.png");
    const IBitmapStrip strip = editor->LoadStrip(7161, "knob.png", 180);
    auto* knob = Add(new IKnobMultiControl(&plugin, 30, 40, 2, strip));
    IGraphicsOffscreen other(&plugin, 200, 150, 0, art.Path());
    other.CreateBitmaps();
    other.SetBackground(7160, "background.png");
    other.AddControl(
        new IKnobMultiControl(&plugin, 30, 40, 2, other.LoadStrip(7161, "knob.png", 180)));
    EXPECT_EQ(strip.W, 20);
    // The 180 frames of 20 by 20 give 3600 rows, known from the header before any decode.
    EXPECT_EQ(strip.H, 3600);
    EXPECT_EQ(knob->GetRECT(), IRECT(30, 40, 50, 60)) << "laid out by the header's size";
    EXPECT_EQ(RasterPngDecodeCount(), before) << "building editors decodes nothing";

    knob->ValueFromHost(0.5);
    editor->PaintAll();
    // The first paint decodes the background and knob files, one decode each.
    EXPECT_EQ(RasterPngDecodeCount(), before + 2) << "each drawn file once";
    EXPECT_EQ(ArtFolder::FrameOf(PixelAt(30, 40)), 91);
    EXPECT_EQ(ArtFolder::FrameOf(PixelAt(49, 59)), 91);
    EXPECT_EQ(PixelAt(29, 40), kBackgroundColour);
    EXPECT_EQ(PixelAt(50, 60), kBackgroundColour);

    other.PaintAll();
    editor->PaintAll();
    // The other editor and a repaint reuse the decoded pixels; the count stays at two.
    EXPECT_EQ(RasterPngDecodeCount(), before + 2) << "the pixels are shared by every editor";
    // The other editor's knob never received a value, so it shows frame 1.
    EXPECT_EQ(ArtFolder::FrameOf(RasterRow(*other.PaintBitmap(), 45)[35]), 1);
    EXPECT_TRUE(editor->MissingResources().empty());
}

TEST_F(EditorFixture, ImageDataFoundDamagedOnTheFirstDrawIsDrawnAndListedAsMissing)
{
    art.WriteStrip("damaged.png", 20, 20, 2);
    std::ifstream in(art.File("damaged.png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Spoils the image data while keeping the header readable, so loading succeeds and only
    // drawing fails.
    DamagePngImageData(bytes);
    std::ofstream(art.File("damaged.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));

    editor->SetBackground(7170, "background.png");
    const IBitmapStrip strip = editor->LoadStrip(7171, "resources/img/damaged.png", 2);
    // The bitmap exists and sizes the knob, and nothing is listed as missing yet.
    ASSERT_NE(strip.bitmap, nullptr) << "the header reads";
    auto* knob = Add(new IKnobMultiControl(&plugin, 30, 40, 2, strip));
    ASSERT_EQ(knob->GetRECT(), IRECT(30, 40, 50, 60));
    EXPECT_TRUE(editor->MissingResources().empty());

    // The crossed box a file that cannot be loaded at all gets, at the size the header gave.
    IGraphicsOffscreen reference(&plugin, 200, 150, 0, art.Path());
    reference.CreateBitmaps();
    reference.SetBackground(7170, "background.png");
    reference.AddControl(
        new IKnobMultiControl(&plugin, 30, 40, 2, reference.LoadStrip(7172, "gone.png", 2)));
    reference.PaintAll();
    // Reference colours from a file that never existed: line at a corner, fill off the diagonals.
    const RasterPixel line = RasterRow(*reference.PaintBitmap(), 40)[30];
    const RasterPixel fill = RasterRow(*reference.PaintBitmap(), 45)[40];
    ASSERT_NE(line, fill);

    const long long before = RasterPngDecodeCount();
    editor->PaintAll();
    // On the first draw the damaged file shows the same crossed box as a missing file, at the 20
    // by 20 size from its header.
    EXPECT_EQ(PixelAt(30, 40), line);
    EXPECT_EQ(PixelAt(49, 59), line);
    EXPECT_EQ(PixelAt(39, 49), line) << "on the diagonal";
    EXPECT_EQ(PixelAt(40, 45), fill);
    EXPECT_EQ(PixelAt(29, 40), kBackgroundColour);
    EXPECT_EQ(PixelAt(50, 60), kBackgroundColour);
    // The failed decode adds the path to the missing list only now.
    ASSERT_EQ(editor->MissingResources().size(), 1u);
    EXPECT_EQ(editor->MissingResources()[0], "resources/img/damaged.png");

    editor->PaintAll();
    EXPECT_EQ(editor->MissingResources().size(), 1u) << "listed once";
    // A second paint neither decodes again nor lists the file twice.
    EXPECT_EQ(RasterPngDecodeCount(), before + 1) << "the damaged file is not decoded again";
    EXPECT_EQ(PixelAt(40, 45), fill);
}

// ---- Value entry ------------------------------------------------------------------------

class ValueEntry : public EditorFixture
{
protected:
    ICaptionControl* Caption(int param, const IRECT& r)
    {
        // The caption is bound to the given parameter; DisablePrompt(false) lets a click open
        // value entry.
        auto* c = Add(new ICaptionControl(&plugin, r, param, IText(), true));
        c->DisablePrompt(false);
        return c;
    }
};

TEST_F(ValueEntry, ClickOpensATextFieldCentredOnTheCaption)
{
    Caption(2, IRECT(30, 100, 90, 114));
    editor->MouseDown(40, 105, IMouseFlags(true));
    ASSERT_TRUE(editor->TextEntryOpen());
    const auto& entry = editor->OpenTextEntry();
    // The field is 90 wide, centred on the caption's centre x of 60, giving 15..105, and one pixel
    // taller on each side, 99..115.
    EXPECT_EQ(entry.rect, IRECT(15, 99, 105, 115));
    // The default of parameter 2, formatted with one decimal.
    EXPECT_EQ(entry.text, "50.0");
    EXPECT_EQ(entry.param, plugin.GetParam(2));
}

TEST_F(ValueEntry, TypedTextBecomesTheValue)
{
    struct Case
    {
        int param;
        const char* typed;
        double expected;
    };
    const Case cases[] =
        {
            {2, "70", 70.0},  {2, "12.5 %", 12.5}, {2, "abc", 0.0},  {2, "250", 100.0},
            {2, "-3", 0.0},   {2, "nan", 50.0},    {2, "inf", 50.0}, {0, "-60", -60.0},
            {9, "-20", 20.0}, // shown negated: the user types what is shown
            {6, "1", 1.0},    {3, "3.7", 3.7},
        };
    for (const Case& c : cases)
    {
        // A new plugin and editor for each case, so every entry starts from the parameter's
        // default.
        EditorTestPlugin fresh;
        IGraphicsOffscreen ed(&fresh, 200, 150, 0, art.Path());
        auto* caption = new ICaptionControl(&fresh, IRECT(0, 0, 60, 14), c.param, IText());
        caption->DisablePrompt(false);
        ed.AddControl(caption);
        // Gives the caption its current value before the click.
        ed.ValueFromHost(c.param, fresh.GetParam(c.param)->Value(), false);
        ed.MouseDown(5, 5, IMouseFlags(true));
        ASSERT_TRUE(ed.TextEntryOpen()) << c.typed;
        // Finishing the entry closes the field and sets the parameter from the typed text.
        EXPECT_TRUE(ed.FinishTextEntry(c.typed));
        EXPECT_FALSE(ed.TextEntryOpen());
        EXPECT_NEAR(fresh.GetParam(c.param)->Value(), c.expected, 1e-9) << c.typed;
    }
}

TEST_F(ValueEntry, NegatedParameterOffersTheShownNumber)
{
    Caption(9, IRECT(0, 0, 60, 14));
    editor->MouseDown(5, 5, IMouseFlags(true));
    ASSERT_TRUE(editor->TextEntryOpen());
    // The stored 10 is shown negated, so the field offers -10.0.
    EXPECT_EQ(editor->OpenTextEntry().text, "-10.0");
}

TEST_F(ValueEntry, EnumerationOffersAMenuWithTheCurrentTextChecked)
{
    auto* caption = Caption(EditorTestPlugin::kEnumParam, IRECT(0, 0, 60, 14));
    // The off-screen platform answers the next menu with item 2.
    editor->SetNextMenuChoice(2);
    editor->MouseDown(5, 5, IMouseFlags(true));
    EXPECT_FALSE(editor->TextEntryOpen());
    ASSERT_EQ(editor->Menus().size(), 1u);
    const auto& menu = editor->Menus()[0];
    EXPECT_EQ(menu.items, (std::vector<std::string>{"Low", "Mid", "High"}));
    // Item 1, "Mid", is checked because the enum's default is 1.
    EXPECT_EQ(menu.checkedItem, 1);
    EXPECT_EQ(menu.rect, caption->GetRECT()) << "menus open on the control itself";
    // Choosing item 2 sets the value to 2.0, "High".
    EXPECT_DOUBLE_EQ(plugin.GetParam(EditorTestPlugin::kEnumParam)->Value(), 2.0);

    // No choice is queued for this second menu, so it closes without one and the value stays 2.0.
    editor->MouseDown(5, 5, IMouseFlags(true)); // dismissed without a choice
    EXPECT_EQ(editor->Menus().size(), 2u);
    EXPECT_DOUBLE_EQ(plugin.GetParam(EditorTestPlugin::kEnumParam)->Value(), 2.0);
}

TEST_F(ValueEntry, DisabledEntryOpensNothing)
{
    auto* caption = Caption(2, IRECT(0, 0, 60, 14));
    caption->DisablePrompt(true);
    editor->MouseDown(5, 5, IMouseFlags(true));
    editor->MouseDown(5, 5, IMouseFlags(false, true));
    EXPECT_FALSE(editor->TextEntryOpen());
    EXPECT_TRUE(editor->Menus().empty());
    // With no field open there is nothing to finish and the call returns false.
    EXPECT_FALSE(editor->FinishTextEntry("10"));
}

TEST_F(ValueEntry, CaptionNeverShowsMoreThanItsFieldHolds)
{
    struct Case
    {
        int param;
        double value;
        int width;
    };
    // Widths run from ample (200) down to 3 pixels, where at most a few characters fit.
    const Case cases[] = {{0, -100.0, 200}, {0, -100.0, 40}, {0, -120.0, 22},
                          {1, 499.9, 30},   {2, 0.0, 3},     {9, 33.3, 12}};
    for (const Case& c : cases)
    {
        EditorTestPlugin fresh;
        IGraphicsOffscreen ed(&fresh, 300, 100, 0, art.Path());
        ed.CreateBitmaps();
        auto* caption = new ICaptionControl(&fresh, IRECT(10, 10, 10 + c.width, 24), c.param,
                                            IText(14, kColorBlack, "Tahoma", 1, 1));
        ed.AddControl(caption);
        fresh.GetParam(c.param)->SetValueClamped(c.value);
        // Painting sets the caption's shown text from the clamped value.
        ed.PaintAll();
        const std::string shown = caption->GetTextString();
        IText style = caption->GetText();
        IRECT needed(10, 10, 10 + c.width, 24);
        // Measuring the shown text must give a width no wider than the caption, and the shown text
        // must begin the full caption text.
        ASSERT_TRUE(ed.MeasureText(&style, shown.c_str(), &needed));
        EXPECT_LE(needed.W(), c.width) << "'" << shown << "' in " << c.width << " pixels";
        const FwString full = caption->CaptionText();
        EXPECT_EQ(std::string(full.Get()).compare(0, shown.size(), shown), 0)
            << "'" << shown << "' is not the start of '" << full.Get() << "'";
        if (c.width == 200)
        {
            // At 200 pixels nothing is cut, giving the full text with its unit.
            EXPECT_EQ(shown, "-100.0 dB");
        }
    }
}

TEST_F(EditorFixture, MeasuringCentredTextCentresItOnTheRectangle)
{
    IText style(12, kColorBlack, "Tahoma", IText::kStyleNormal, IText::kAlignCenter);
    IRECT atOrigin;
    // An empty rectangle measures the text's own width and height.
    ASSERT_TRUE(editor->MeasureText(&style, "Mix", &atOrigin));
    const int w = atOrigin.W();
    ASSERT_GT(w, 0);
    EXPECT_GT(atOrigin.H(), 0);

    IRECT centred(10, 0, 30, 0);
    editor->MeasureText(&style, "Mix", &centred);
    // The rectangle 10..30 has centre 20, so the text starts w/2 left of it.
    EXPECT_EQ(centred.L, 20 - w / 2);
    EXPECT_EQ(centred.R, centred.L + w);

    IText far = style;
    far.align = IText::kAlignFar;
    IRECT right(10, 5, 30, 5);
    editor->MeasureText(&far, "Mix", &right);
    // Far alignment ends the text at the right edge, 30, and gives the height measured above.
    EXPECT_EQ(right, IRECT(30 - w, 5, 30, 5 + atOrigin.H()));

    IRECT empty(1, 2, 3, 4);
    // An empty string succeeds and leaves the rectangle unchanged.
    EXPECT_TRUE(editor->MeasureText(&style, "", &empty));
    EXPECT_EQ(empty, IRECT(1, 2, 3, 4));
}

TEST_F(EditorFixture, HelpButtonAsksThePlatformToOpenItsDocument)
{
    // A name with quotes and a $( ) sequence must reach the platform exactly as given.
    const std::string manual = art.File("a manual \"quoted\" $(true).pdf");
    Add(new IHelpButtonControl(&plugin, 10, 10, IBitmapStrip(nullptr, 20, 20, 1), manual.c_str()));
    editor->MouseDown(15, 15, IMouseFlags(true));
    // The press on the button hands the path unchanged to the platform's list of opened addresses.
    EXPECT_EQ(editor->OpenedAddresses(), std::vector<std::string>{manual});
}

} // namespace
