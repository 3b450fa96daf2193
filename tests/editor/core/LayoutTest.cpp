// SPDX-License-Identifier: MIT
// The widget builder: where a knob, its title and value field, a check box, the version
// text, the logo, the name plate and the help button land, and their stacking order.
#include "ArtFolder.h"
#include "EditorTestPlugin.h"
#include "GUIHelper9.h"
#include "IBitmapControlAnim2.h"
#include "ICaptionControl.h"
#include "IGraphicsOffscreen.h"
#include "IHelpButtonControl.h"
#include "IKnobMultiControl.h"
#include "ITextControl.h"
#include "IToggleButtonControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class Layout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sizes of the worked example: 40-pixel knob frames, a 60 x 15 value field.
        art.WriteStrip("small-knob.png", 40, 40, 180);
        art.WriteStrip("field.png", 60, 15, 1);
        art.WriteStrip("box.png", 20, 20, 2);
        art.WriteStrip("logo.png", 50, 30, 31);
        art.WriteStrip("plate.png", 120, 24, 1);
        art.WriteStrip("help.png", 22, 18, 1);
        editor = std::make_unique<IGraphicsOffscreen>(&plugin, 454, 375, 0, art.Path());
    }

    /// The title control, the first text the builder made for a widget.
    const ITextControl* TextAt(int index) const
    {
        return dynamic_cast<const ITextControl*>(editor->GetControl(index));
    }

    EditorTestPlugin plugin;
    ArtFolder art;
    std::unique_ptr<IGraphicsOffscreen> editor;
};

TEST_F(Layout, KnobWithTitleAndValueField)
{
    GUIHelper9 helper;
    IKnobMultiControl* knob =
        helper.AddKnob(&plugin, editor.get(), 8105, "resources/img/small-knob.png", 180, 1.0, 40,
                       88, 0, "THRS.", 8104, "resources/img/field.png", GUIHelper9::kTitleSmall);
    helper.AttachAll(editor.get());
    ASSERT_EQ(editor->NControls(), 4);

    // The knob's rectangle is its 40 x 40 frame from SetUp placed at the given x 40, y 88, so it
    // ends at 80, 128.
    EXPECT_EQ(knob->GetRECT(), IRECT(40, 88, 80, 128));
    EXPECT_DOUBLE_EQ(knob->GetGearing(), 4.0);
    EXPECT_EQ(knob->ParamIdx(), 0);

    // Stacking: the field's bitmap, then the knob, then the title and the value text.
    const IControl* field = editor->GetControl(0);
    // The field is centred under the knob and sits 14 pixels below it. The knob's centre is 40 +
    // 40 / 2 = 60, and the field is 60 wide, so it spans 30..90. Its top is 128 + 14 = 142 and its
    // bottom is 142 + 15 = 157.
    EXPECT_EQ(field->GetRECT(), IRECT(30, 142, 90, 157));
    // The field bitmap takes no clicks and has no parameter (-1), so a press there reaches the
    // value text stacked above it.
    EXPECT_TRUE(field->IgnoresMouse());
    EXPECT_EQ(field->ParamIdx(), -1);
    EXPECT_EQ(editor->GetControl(1), knob);

    const ITextControl* title = TextAt(2);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetTextString(), "THRS.");
    // The small title is 13 pixels tall, the same as its font size, and its bottom 78 is 10 pixels
    // above the knob's top at 88.
    EXPECT_EQ(title->GetRECT().T, 65);
    EXPECT_EQ(title->GetRECT().B, 78);
    EXPECT_TRUE(title->IgnoresMouse());
    const int w = title->GetRECT().W();
    EXPECT_GT(w, 0);
    // The title is centred on the knob's middle at x 60 with integer halving. For example, a width
    // of 31 gives L = 60 - 15 = 45.
    EXPECT_EQ(title->GetRECT().L, 40 + 20 - w / 2) << "centred over the knob";
    EXPECT_EQ(title->GetText().size, 13);
    EXPECT_EQ(title->GetText().style, IText::kStyleBold);
    EXPECT_EQ(title->GetText().color, IColor(255, 110, 110, 110));

    const auto* value = dynamic_cast<const ICaptionControl*>(editor->GetControl(3));
    ASSERT_NE(value, nullptr);
    // The value text keeps the field's left and right edges but ends at 156, one pixel above the
    // field bitmap's bottom.
    EXPECT_EQ(value->GetRECT(), IRECT(30, 142, 90, 156));
    EXPECT_EQ(value->ParamIdx(), 0);
    // This knob's value field opens an entry, and that entry is drawn on black. The fixed-value
    // field below uses white instead.
    EXPECT_FALSE(value->ValueEntryDisabled());
    EXPECT_EQ(value->GetText().size, 14);
    EXPECT_EQ(value->GetText().textEntryBGColor, kColorBlack);
}

TEST_F(Layout, TitleSizesSetFontAndHeightAboveTheWidget)
{
    struct Case
    {
        int titleSize;
        int y;
        int top;
        int bottom;
        int fontSize;
    };
    // Each title size sets both the font size and the gap above y, and the text is as tall as its
    // font. Normal: y 72 minus 15 gives 57, so 37..57 (20 tall). Small: y 88 minus 10 gives 78, so
    // 65..78. Tiny: y 100 minus 9 gives 91, so 80..91. Large: y 100 minus 18 gives 82, so 58..82.
    const Case cases[] = {{GUIHelper9::kTitleNormal, 72, 37, 57, 20},
                          {GUIHelper9::kTitleSmall, 88, 65, 78, 13},
                          {GUIHelper9::kTitleTiny, 100, 80, 91, 11},
                          {GUIHelper9::kTitleLarge, 100, 58, 82, 24}};
    for (const Case& c : cases)
    {
        // A fresh editor per case keeps the check box at index 0 and this case's title at index 1.
        IGraphicsOffscreen ed(&plugin, 454, 375, 0, art.Path());
        GUIHelper9 helper;
        helper.AddCheckBox(&plugin, &ed, 8120, "box.png", 2, 386, c.y, 6, "MONO OUT", c.titleSize);
        helper.AttachAll(&ed);
        const auto* title = dynamic_cast<const ITextControl*>(ed.GetControl(1));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetRECT().T, c.top) << c.titleSize;
        EXPECT_EQ(title->GetRECT().B, c.bottom) << c.titleSize;
        EXPECT_EQ(title->GetText().size, c.fontSize) << c.titleSize;
    }
}

TEST_F(Layout, CheckBoxIsOneFrameTall)
{
    GUIHelper9 helper;
    IToggleButtonControl* box =
        helper.AddCheckBox(&plugin, editor.get(), 8120, "resources/img/box.png", 2, 386, 186, 6,
                           "MONO OUT", GUIHelper9::kTitleSmall);
    helper.AttachAll(editor.get());
    // The box is one 20 x 20 frame of the two-frame strip, placed at 386, 186.
    EXPECT_EQ(box->GetRECT(), IRECT(386, 186, 406, 206));
    EXPECT_EQ(editor->GetControl(0), box) << "widgets before texts";
    // ControlAt returns the stacking index, so a point inside the box finds the box at index 0.
    EXPECT_EQ(editor->ControlAt(390, 190), 0);
    box->MouseDown(390, 190, IMouseFlags(true));
    // A left click on the box sets parameter 6 to 1.0.
    EXPECT_DOUBLE_EQ(plugin.GetParam(6)->Value(), 1.0);
}

TEST_F(Layout, FixedValueFieldOpensNoEntry)
{
    GUIHelper9 helper;
    helper.AddKnobFixedValue(&plugin, editor.get(), 8105, "small-knob.png", 180, 1.0, 122, 234, 3,
                             "SUB OCT.", 8104, "field.png");
    helper.AddKnob(&plugin, editor.get(), 8105, "small-knob.png", 180, 1.0, 256, 234, 4, "SUB MIX",
                   8104, "field.png", GUIHelper9::kTitleNormal);
    helper.AttachAll(editor.get());
    // bitmaps: field, field; widgets: knob, knob; texts: title, value, title, value
    ASSERT_EQ(editor->NControls(), 8);
    // Indices 5 and 7 are the value texts of the first and second knob. Each one follows its own
    // title in the text layer.
    const auto* fixed = dynamic_cast<const ICaptionControl*>(editor->GetControl(5));
    const auto* open = dynamic_cast<const ICaptionControl*>(editor->GetControl(7));
    ASSERT_TRUE(fixed && open);
    EXPECT_EQ(fixed->ParamIdx(), 3);
    EXPECT_TRUE(fixed->ValueEntryDisabled());
    // A field whose entry is disabled uses white as its entry background.
    EXPECT_EQ(fixed->GetText().textEntryBGColor, kColorWhite);
    EXPECT_FALSE(open->ValueEntryDisabled());

    const IRECT f = fixed->GetRECT();
    // The click lands 5 pixels inside the field, so the hit test picks the value text.
    editor->MouseDown(f.L + 5, f.T + 5, IMouseFlags(true));
    EXPECT_FALSE(editor->TextEntryOpen());
    const IRECT o = open->GetRECT();
    editor->MouseDown(o.L + 5, o.T + 5, IMouseFlags(true));
    EXPECT_TRUE(editor->TextEntryOpen());
    // The entry that opens is bound to the open knob's parameter 4, not to the fixed one's
    // parameter 3.
    EXPECT_EQ(editor->OpenTextEntry().param, plugin.GetParam(4));
}

TEST_F(Layout, BottomRowPlacements)
{
    GUIHelper9 helper;
    IControl* version =
        helper.AddVersionText(&plugin, editor.get(), "5.0.8", GUIHelper9::kPlaceBottomCenter);
    IBitmapControlAnim2* logo = helper.AddAnimatedLogo(&plugin, editor.get(), 8103, "logo.png",
                                                       GUIHelper9::kPlaceBottomCenter);
    IControl* plate = helper.AddNamePlate(&plugin, editor.get(), 8102, "plate.png",
                                          GUIHelper9::kPlaceBottomCenter);
    IHelpButtonControl* help =
        helper.AddHelpButton(&plugin, editor.get(), 8115, "help.png",
                             "manual/ZT-Subra_manual-EN.pdf", GUIHelper9::kPlaceBottomCenter);
    helper.AttachAll(editor.get());

    // The version text has zero height and is 12 wide, centred on 454 / 2 = 227, so it spans
    // 221..233 on row 360.
    EXPECT_EQ(version->GetRECT(), IRECT(221, 360, 233, 360));
    EXPECT_STREQ(dynamic_cast<ITextControl*>(version)->GetTextString(), "v5.0.8");
    // The logo's 50 x 30 frame sits at the right edge: 454 - 50 = 404, with the bottom at 374.
    EXPECT_EQ(logo->GetRECT(), IRECT(404, 344, 454, 374));
    EXPECT_TRUE(logo->IgnoresMouse());
    EXPECT_EQ(plate->GetRECT(), IRECT(5, 338, 125, 362));
    EXPECT_TRUE(plate->IgnoresMouse());
    EXPECT_EQ(help->GetRECT(), IRECT(388, 353, 410, 371));
    EXPECT_FALSE(help->IgnoresMouse());
    // Only the file name of the given help path is kept and joined to the art folder. The
    // "manual/" part is dropped.
    EXPECT_EQ(help->GetPath(), art.Path() + "/ZT-Subra_manual-EN.pdf");

    // Bitmaps first, in creation order, then the version text.
    EXPECT_EQ(editor->GetControl(0), logo);
    EXPECT_EQ(editor->GetControl(1), plate);
    EXPECT_EQ(editor->GetControl(2), help);
    EXPECT_EQ(editor->GetControl(3), version);
    // With zero height the version text never contains a point, so no x along its row returns
    // index 3.
    for (int x = 215; x < 240; ++x)
        EXPECT_NE(editor->ControlAt(x, 360), 3) << "the version text is never hit";
}

TEST_F(Layout, OtherPlacements)
{
    GUIHelper9 helper;
    IControl* logo =
        helper.AddAnimatedLogo(&plugin, editor.get(), 8103, "logo.png", GUIHelper9::kPlaceTop);
    IControl* plate =
        helper.AddNamePlate(&plugin, editor.get(), 8102, "plate.png", GUIHelper9::kPlaceTop);
    IControl* help = helper.AddHelpButton(&plugin, editor.get(), 8115, "help.png", "x.pdf",
                                          GUIHelper9::kPlaceTop);
    IControl* left =
        helper.AddVersionText(&plugin, editor.get(), "1.2.3", GUIHelper9::kPlaceBottomLeft);
    helper.AttachAll(editor.get());
    // At the top, the logo stays at the right edge with y 0, the plate moves to y 6, and the help
    // button goes to the origin.
    EXPECT_EQ(logo->GetRECT(), IRECT(404, 0, 454, 30));
    EXPECT_EQ(plate->GetRECT(), IRECT(5, 6, 125, 30));
    EXPECT_EQ(help->GetRECT(), IRECT(0, 0, 22, 18));
    // Bottom-left centres the 12-wide version text on x 0, so it starts 6 pixels left of the
    // editor, at -6.
    EXPECT_EQ(left->GetRECT(), IRECT(-6, 360, 6, 360));
}

} // namespace
