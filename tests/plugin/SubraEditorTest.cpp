// SPDX-License-Identifier: MIT
// ZT Subra's editor as the plugin builds it: the layout over a folder of generated art, the
// grayed PHANT. FREQ knob in adaptive mode, values in both directions and the value fields.
#include "IBitmapControl.h"
#include "ICaptionControl.h"
#include "IGraphicsOffscreen.h"
#include "IKnobMultiControl.h"
#include "IToggleButtonControl.h"
#include "RasterPng.h"
#include "Subra.h"
#include "SubraArt.h"
#include "SubraEditorLayout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

namespace
{

using namespace subra_art;

// The fixture gives each test a fresh plugin and its offscreen editor. The art folder and the two
// decode counts are static, so they are built and measured once for the whole suite, before the
// first test runs.
class SubraEditor : public ::testing::Test
{
protected:
    // Decodes are read as differences of one running counter. decodesBuilding covers the
    // constructor alone; decodesFirstPaint covers Initialize and PaintAll together, because
    // Initialize runs between the two readings.
    static void SetUpTestSuite()
    {
        // The art is written before any plugin exists, so every instance in the suite, the first
        // one included, works over the same folder.
        art = new ArtFolder;
        WriteSubraArt(*art);

        // The first instance of the process: what building it and painting it decode.
        const long long start = RasterPngDecodeCount();
        Subra first(TestInstanceInfo{});
        decodesBuilding = RasterPngDecodeCount() - start;
        first.Initialize();
        // If the editor is not offscreen, the cast yields null and nothing is painted. The second
        // count then holds only what Initialize decoded.
        if (auto* firstEditor = dynamic_cast<IGraphicsOffscreen*>(first.GetEditor()))
            firstEditor->PaintAll();
        decodesFirstPaint = RasterPngDecodeCount() - start - decodesBuilding;
    }
    static void TearDownTestSuite()
    {
        // The default resource folder is cleared before the folder object it may point into is
        // deleted.
        IGraphicsOffscreen::SetDefaultResourceFolder("");
        delete art;
        art = nullptr;
    }

    // Some tests also call SetUp by hand to start over. make_unique replaces the previous plugin
    // and frees it, and the editor pointer is read again from the new one.
    void SetUp() override
    {
        plugin = std::make_unique<Subra>(TestInstanceInfo{});
        editor = dynamic_cast<IGraphicsOffscreen*>(plugin->GetEditor());
        ASSERT_NE(editor, nullptr);
        editor->SetClock(0);
        plugin->Initialize();
        plugin->PushValuesToEditor();
        editor->PaintAll();
        editor->RunTimer();
    }

    /// The knob bound to a parameter.
    IKnobMultiControl* Knob(int param) const
    {
        // Callers check the result for null before they use it.
        return ControlFor<IKnobMultiControl>(editor, param);
    }

    ICaptionControl* ValueField(int param) const
    {
        return ControlFor<ICaptionControl>(editor, param);
    }

    // The editor sees one press, one drag step and a release at the moved point, then a timer run,
    // just as SetUp ends with one.
    void Drag(int x, int y, int dx, int dy)
    {
        editor->MouseDown(x, y, IMouseFlags(true));
        editor->MouseDrag(x + dx, y + dy, IMouseFlags(true));
        editor->MouseUp(x + dx, y + dy, IMouseFlags(true));
        editor->RunTimer();
    }

    // Shared by every test in the suite and set only in SetUpTestSuite.
    static ArtFolder* art;
    static long long decodesBuilding;
    static long long decodesFirstPaint;
    std::unique_ptr<Subra> plugin;
    IGraphicsOffscreen* editor = nullptr;
};

ArtFolder* SubraEditor::art = nullptr;
// -1 marks a count that was never measured, so the equality checks below fail if the suite setup
// did not run.
long long SubraEditor::decodesBuilding = -1;
long long SubraEditor::decodesFirstPaint = -1;

TEST_F(SubraEditor, AnInstanceDecodesItsArtworkOnlyWhenItsEditorIsFirstPainted)
{
    EXPECT_EQ(decodesBuilding, 0);
    // Once per bitmap id of the layout: a knob or check box strip, the background, the value
    // field, the logo, the name plate and the help button.
    const size_t ids =
        std::size(SubraEditorLayout::kKnobs) + std::size(SubraEditorLayout::kCheckBoxes) + 5;
    // If the layout lists six knobs and two check boxes, as the control count in the next test
    // implies, this is 6 + 2 + 5 = 13 decodes.
    EXPECT_EQ(decodesFirstPaint, static_cast<long long>(ids));
}

TEST_F(SubraEditor, EveryControlIsInItsPlaceAndOrder)
{
    EXPECT_TRUE(editor->MissingResources().empty());
    EXPECT_EQ(editor->Width(), 454);
    EXPECT_EQ(editor->Height(), 375);
    EXPECT_FALSE(editor->StrictRedraw());

    struct KnobPlace
    {
        int param;
        int x, y, size;
    };
    const KnobPlace knobs[] = {
        {Subra::kThreshold, 40, 88, kSmallKnob}, {Subra::kPhantomFreq, 122, 72, kKnob},
        {Subra::kPhantomMix, 256, 72, kKnob},    {Subra::kOutGain, 376, 251, kSmallKnob},
        {Subra::kSubOrder, 122, 234, kKnob},     {Subra::kSubMix, 256, 234, kKnob}};
    for (const KnobPlace& k : knobs)
    {
        const IKnobMultiControl* knob = Knob(k.param);
        ASSERT_NE(knob, nullptr) << k.param;
        EXPECT_EQ(knob->GetRECT(), IRECT(k.x, k.y, k.x + k.size, k.y + k.size)) << k.param;
        const ICaptionControl* field = ValueField(k.param);
        ASSERT_NE(field, nullptr) << k.param;
        // Each value field is centred under its knob and sits 14 to 28 px below the knob's bottom
        // edge, which makes it 14 px tall.
        const int left = k.x + k.size / 2 - kFieldW / 2;
        EXPECT_EQ(field->GetRECT(),
                  IRECT(left, k.y + k.size + 14, left + kFieldW, k.y + k.size + 28))
            << k.param;
        // Only the sub order field refuses typed entry.
        EXPECT_EQ(field->ValueEntryDisabled(), k.param == Subra::kSubOrder) << k.param;
    }
    EXPECT_EQ(plugin->GetPhantomFreqControl(), Knob(Subra::kPhantomFreq));

    // Background, six field bitmaps, logo, name plate, help button, six knobs, two boxes,
    // eight titles with six value fields, the version.
    ASSERT_EQ(editor->NControls(), 1 + 6 + 3 + 6 + 2 + 8 + 6 + 1);
    // Control 0 is the background. Controls 1 to 6 are field bitmaps and 7 to 9 are the logo, name
    // plate and help button. Knobs follow from 10, with the threshold knob first, and the two
    // check boxes sit at 16 and 17.
    EXPECT_EQ(editor->GetControl(0)->GetRECT(), IRECT(0, 0, 454, 375));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(editor->GetControl(i)->GetRECT().W(), kFieldW) << i;
    EXPECT_EQ(editor->GetControl(10), Knob(Subra::kThreshold));
    auto* mono = dynamic_cast<IToggleButtonControl*>(editor->GetControl(16));
    auto* adaptive = dynamic_cast<IToggleButtonControl*>(editor->GetControl(17));
    ASSERT_TRUE(mono && adaptive);
    EXPECT_EQ(mono->GetRECT(), IRECT(386, 186, 386 + kBox, 186 + kBox));
    EXPECT_EQ(adaptive->GetRECT(), IRECT(386, 100, 386 + kBox, 100 + kBox));
    // The last control, the version, has a zero-height rectangle.
    EXPECT_EQ(editor->GetControl(editor->NControls() - 1)->GetRECT(), IRECT(221, 360, 233, 360));
}

TEST_F(SubraEditor, AdaptiveModeGraysThePhantomFrequencyKnob)
{
    IKnobMultiControl* freq = Knob(Subra::kPhantomFreq);
    const IRECT r = freq->GetRECT();
    EXPECT_FALSE(freq->IsGrayed());

    // Graying follows at once, with no timer run in between. The 30 px upward drag that follows
    // must then leave the value untouched.
    plugin->SetParameterFromGUI(Subra::kAdaptivePhant, 1.0);
    EXPECT_TRUE(freq->IsGrayed());
    editor->RunTimer();
    const double before = plugin->GetParam(Subra::kPhantomFreq)->Value();
    Drag(r.L + 10, r.T + 10, 0, -30);
    EXPECT_DOUBLE_EQ(plugin->GetParam(Subra::kPhantomFreq)->Value(), before);

    plugin->SetParameterFromGUI(Subra::kAdaptivePhant, 0.0);
    EXPECT_FALSE(freq->IsGrayed());
    Drag(r.L + 10, r.T + 10, 0, -30);
    EXPECT_GT(plugin->GetParam(Subra::kPhantomFreq)->Value(), before);

    plugin->SetParameterFromGUI(Subra::kMonoOut, 1.0);
    // The mono switch, set last, shows that graying depends on the adaptive switch alone.
    EXPECT_FALSE(freq->IsGrayed()) << "only the adaptive switch grays it";
}

TEST_F(SubraEditor, DraggingAKnobSetsItsParameter)
{
    struct Case
    {
        int param;
        int dy;
        bool fine;
        double expected;
    };
    // Up by one knob height is a quarter of the range; shift makes it a fortieth.
    const Case cases[] = {
        {Subra::kPhantomMix, -kKnob, false, 75.0},
        {Subra::kPhantomMix, kKnob / 2, false, 37.5},
        {Subra::kPhantomMix, -kKnob, true, 52.5},
        {Subra::kThreshold, -kSmallKnob, false, -70.0},
        {Subra::kOutGain, -2 * kSmallKnob, false, 0.0 + 12.0},
        {Subra::kSubMix, -8 * kKnob, false, 100.0},
    };
    for (const Case& c : cases)
    {
        // A fresh plugin per case starts from defaults, so each gesture list holds only this
        // case's parameter.
        SetUp();
        const IRECT r = Knob(c.param)->GetRECT();
        const IMouseFlags mod(true, false, c.fine);
        editor->MouseDown(r.L + 5, r.T + 5, mod);
        editor->MouseDrag(r.L + 5, r.T + 5 + c.dy, mod);
        editor->MouseUp(r.L + 5, r.T + 5 + c.dy, mod);
        // Worked example for phantom mix: one knob height up adds a quarter of the 0 to 100 range,
        // 25, giving 75. Half a height down gives 37.5, and fine mode gives 2.5, or 52.5. Eight
        // heights up on sub mix is twice the range, clamped at 100.
        EXPECT_NEAR(plugin->GetParam(c.param)->Value(), c.expected, 1e-9) << c.param;
        // Exactly one gesture begins and ends per drag.
        EXPECT_EQ(plugin->GestureBegins(), std::vector<int>{c.param});
        EXPECT_EQ(plugin->GestureEnds(), std::vector<int>{c.param});
    }
}

TEST_F(SubraEditor, CheckBoxClicksFlipTheSwitches)
{
    for (int param : {Subra::kMonoOut, Subra::kAdaptivePhant})
    {
        const int y = param == Subra::kMonoOut ? 186 : 100;
        // x 390 lies inside the box at 386, and y + 5 lies inside its height.
        editor->MouseDown(390, y + 5, IMouseFlags(true));
        editor->MouseUp(390, y + 5, IMouseFlags(true));
        EXPECT_DOUBLE_EQ(plugin->GetParam(param)->Value(), 1.0) << param;
        // The press alone flips the value back, with no release, so the switch acts on mouse down.
        editor->MouseDown(390, y + 5, IMouseFlags(true));
        EXPECT_DOUBLE_EQ(plugin->GetParam(param)->Value(), 0.0) << param;
    }
    EXPECT_FALSE(plugin->IsAdaptivePhantom());
}

TEST_F(SubraEditor, ValueFieldsShowTheParameterText)
{
    struct Case
    {
        int param;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {Subra::kThreshold, -37.5, "-37.5 dB"}, {Subra::kPhantomFreq, 120.0, "120.0 Hz"},
        {Subra::kPhantomMix, 33.3, "33.3 %"},   {Subra::kOutGain, -6.0, "-6.0 dB"},
        {Subra::kSubOrder, 3.5, "3"},           {Subra::kSubMix, 80.0, "80.0 %"}};
    for (const Case& c : cases)
    {
        // As the host sets a parameter: the plugin applies it and tells the editor.
        plugin->GetParam(c.param)->SetValueClamped(c.value);
        // The plugin is told of the change as a host would tell it, and the timer then carries the
        // text to the editor.
        plugin->HandleParamChange(c.param);
        editor->RunTimer();
        // Sub order 3.5 shows as "3", so its text is not rounded to the nearest integer.
        EXPECT_STREQ(ValueField(c.param)->GetTextString(), c.shown) << c.param;
        EXPECT_NEAR(Knob(c.param)->GetValue(), plugin->GetParam(c.param)->GetNormalized(), 1e-12);
    }
}

TEST_F(SubraEditor, TypingIntoAValueFieldSetsTheParameter)
{
    const IRECT f = ValueField(Subra::kPhantomFreq)->GetRECT();
    editor->MouseDown(f.L + 3, f.T + 3, IMouseFlags(true));
    ASSERT_TRUE(editor->TextEntryOpen());
    // The entry opens with the current text, here the default 20.0.
    EXPECT_EQ(editor->OpenTextEntry().text, "20.0");
    editor->FinishTextEntry("87.5");
    editor->RunTimer();
    EXPECT_DOUBLE_EQ(plugin->GetParam(Subra::kPhantomFreq)->Value(), 87.5);
    EXPECT_STREQ(ValueField(Subra::kPhantomFreq)->GetTextString(), "87.5 Hz");
    // The knob's normalised value maps 1 to 500 Hz onto 0 to 1, so (87.5 − 1) / 499 ≈ 0.1733.
    EXPECT_NEAR(Knob(Subra::kPhantomFreq)->GetValue(), (87.5 - 1.0) / 499.0, 1e-12);
}

TEST_F(SubraEditor, HelpButtonOpensTheManualInTheResourceFolder)
{
    // Name plate at the bottom left, help button left of the logo.
    const int x = 454 - 24 - 44 + 5, y = 375 - 24 - 4 + 5;
    // x = 454 − 24 − 44 + 5 = 391 and y = 375 − 24 − 4 + 5 = 352, which is 5 px inside the
    // button's top left corner. OpenedAddresses records what would be opened.
    editor->MouseDown(x, y, IMouseFlags(true));
    EXPECT_EQ(editor->OpenedAddresses(),
              std::vector<std::string>{art->Path() + "/ZT-Subra_manual-EN.pdf"});
}

} // namespace
