// SPDX-License-Identifier: MIT
#include "GUIHelper9.h"

#include "IBitmapControl.h"
#include "IBitmapControlAnim2.h"
#include "ICaptionControl.h"
#include "IGraphics.h"
#include "IHelpButtonControl.h"
#include "IKnobMultiControl.h"
#include "ITextControl.h"
#include "IToggleButtonControl.h"

#include <cmath>
#include <string>

namespace
{
// Every text style built here uses this face: titles, value fields and the version text.
constexpr const char* kFace = "Tahoma";

/// Font size and the factor applied to the title's base offset, per title size.
struct TitleMetrics
{
    int fontSize;
    double factor;
};
// Indexed by `ETitleSize`: normal 20 pt, small 13, tiny 11, large 24. For example, a small title
// gets an offset of -15 × 0.65 = -9.75 pixels.
constexpr TitleMetrics kTitleMetrics[] = {{20, 1.0}, {13, 0.65}, {11, 0.55}, {24, 1.2}};
/// A title's bottom sits this far above the widget, scaled by the factor.
constexpr double kTitleBaseOffset = -15.0;

/// A full sweep takes this many knob heights of drag per unit of gearing base.
constexpr double kKnobGearing = 4.0;
/// The value field's text lies this far below the knob's bottom edge.
constexpr int kFieldTextTop = 14;
// The caption's bottom lies 28 pixels below the knob's bottom edge, so the caption is 14 pixels
// high, the same as the 14-point text.
constexpr int kFieldTextBottom = 28;
constexpr int kFieldTextSize = 14;
constexpr IColor kFieldTextColor(255, 240, 240, 255);

constexpr int kVersionTextSize = 12;
/// Bottom texts and controls keep these margins (pixels) from the editor's edges.
constexpr int kVersionBottomMargin = 15;
// The version control is 12 pixels wide, centred on its x.
constexpr int kVersionHalfWidth = 6;
constexpr int kNamePlateLeft = 5;
constexpr int kNamePlateTop = 6;
constexpr int kNamePlateBottomMargin = 13;
constexpr int kHelpRightMargin = 44;
constexpr int kHelpBottomMargin = 4;

// The logo strip holds 31 frames, so one frame is strip.H / 31 pixels high.
constexpr int kLogoFrames = 31;
constexpr double kLogoSpeed = 0.5;

// A size outside the table, such as -1 or 4, falls back to entry 0 (the normal title), so the
// table is never read past its end.
const TitleMetrics& MetricsFor(int titleSize)
{
    const bool known = titleSize >= 0 && titleSize < static_cast<int>(std::size(kTitleMetrics));
    return kTitleMetrics[known ? titleSize : 0];
}
} // namespace

// Deletes only the controls still held in the lists; `AttachAll` removes each control before
// handing it to the editor, so no control is both attached and deleted here.
GUIHelper9::~GUIHelper9()
{
    for (auto* list : {&bitmaps, &widgets, &texts, &graphs, &meters, &buttons})
        for (IControl* c : *list)
            delete c;
}

IText GUIHelper9::TitleStyle(int titleSize) const
{
    return IText(MetricsFor(titleSize).fontSize, titleColor, kFace, IText::kStyleBold,
                 IText::kAlignCenter);
}

// Centres the measured title over the strip's width and puts its bottom the scaled offset above y.
// Example: strip 60 wide, text 40 wide, x 100, y 200, normal size gives the rectangle (110, 165,
// 150, 185).
void GUIHelper9::AddTitle(IAudioPlugin* plugin, IGraphics* graphics, const IBitmapStrip& strip,
                          const char* title, int x, int y, int titleSize)
{
    const TitleMetrics& m = MetricsFor(titleSize);
    // Negative, so the title sits above y; the font size then sets how far its top reaches.
    const double offset = kTitleBaseOffset * m.factor;
    IText style = TitleStyle(titleSize);
    IRECT measured;
    graphics->MeasureText(&style, title, &measured);
    const int w = measured.W();
    // Each half is truncated separately: a 61-pixel strip with 40-pixel text gives 30 - 20 = 10.
    const int shift = strip.W / 2 - w / 2;
    const int left = x + shift;
    const IRECT rect(left, static_cast<int>(y + offset - m.fontSize), left + w,
                     static_cast<int>(y + offset));
    auto* text = new ITextControl(plugin, rect, style, title);
    texts.push_back(text);
    text->SetIgnoresMouse(true);
}

// Shared by `AddKnob` and `AddKnobFixedValue`; `valueEntry` chooses the caption style and whether
// clicking the caption prompts for a value.
IKnobMultiControl* GUIHelper9::BuildKnob(IAudioPlugin* plugin, IGraphics* graphics, int knobId,
                                         const char* knobFile, int frames, double gearingBase,
                                         int x, int y, int paramIdx, const char* title, int fieldId,
                                         const char* fieldFile, int titleSize, bool valueEntry)
{
    const IBitmapStrip strip = graphics->LoadStrip(knobId, knobFile, frames);
    // Height of one knob frame: for example, a 1600-pixel strip of 32 frames gives 50.
    const int kh = strip.H / strip.N;
    auto* knob = new IKnobMultiControl(plugin, x, y, paramIdx, strip, IKnobControl::kVertical,
                                       kKnobGearing * gearingBase);
    widgets.push_back(knob);

    AddTitle(plugin, graphics, strip, title, x, y, titleSize);

    const IBitmapStrip field = graphics->LoadStrip(fieldId, fieldFile, 1);
    // The field bitmap is a single frame, centred horizontally under the knob the same way the
    // title is.
    const int left = x + strip.W / 2 - field.W / 2;
    // 2 * (kh / 2) rounds an odd frame height down to even. With kh 51 and a 20-pixel field, the
    // top is y + 50 + 19 = y + 69.
    const int top = y + 2 * (kh / 2) + field.H - 1;
    auto* fieldBitmap =
        new IBitmapControl(plugin, IRECT(left, top, left + field.W, top + field.H), -1, field);
    bitmaps.push_back(fieldBitmap);
    fieldBitmap->SetIgnoresMouse(true);

    IText style;
    if (valueEntry)
        style = IText(kFieldTextSize, kFieldTextColor, kFace, IText::kStyleBold,
                      IText::kAlignCenter, 0, IText::kQualityDefault, kColorBlack, kFieldTextColor);
    else
        style =
            IText(kFieldTextSize, kFieldTextColor, kFace, IText::kStyleBold, IText::kAlignCenter);
    // The caption is placed from the knob's frame height alone, not from the field bitmap's top.
    // With kh 51 it spans y + 65 to y + 79.
    auto* caption = new ICaptionControl(
        plugin, IRECT(left, y + kh + kFieldTextTop, left + field.W, y + kh + kFieldTextBottom),
        paramIdx, style, true);
    texts.push_back(caption);
    // With value entry off, the prompt is disabled, so a click on the value opens nothing.
    caption->DisablePrompt(!valueEntry);
    return knob;
}

IKnobMultiControl* GUIHelper9::AddKnob(IAudioPlugin* plugin, IGraphics* graphics, int knobId,
                                       const char* knobFile, int frames, double gearingBase, int x,
                                       int y, int paramIdx, const char* title, int fieldId,
                                       const char* fieldFile, int titleSize)
{
    return BuildKnob(plugin, graphics, knobId, knobFile, frames, gearingBase, x, y, paramIdx, title,
                     fieldId, fieldFile, titleSize, true);
}

IKnobMultiControl* GUIHelper9::AddKnobFixedValue(IAudioPlugin* plugin, IGraphics* graphics,
                                                 int knobId, const char* knobFile, int frames,
                                                 double gearingBase, int x, int y, int paramIdx,
                                                 const char* title, int fieldId,
                                                 const char* fieldFile)
{
    return BuildKnob(plugin, graphics, knobId, knobFile, frames, gearingBase, x, y, paramIdx, title,
                     fieldId, fieldFile, kTitleNormal, false);
}

// The box is half the strip's height, one of its two stacked frames; for example, a 40-pixel strip
// gives a 20-pixel box.
IToggleButtonControl* GUIHelper9::AddCheckBox(IAudioPlugin* plugin, IGraphics* graphics, int id,
                                              const char* file, int frames, int x, int y,
                                              int paramIdx, const char* title, int titleSize)
{
    const IBitmapStrip strip = graphics->LoadStrip(id, file, frames);
    AddTitle(plugin, graphics, strip, title, x, y, titleSize);
    auto* box = new IToggleButtonControl(plugin, IRECT(x, y, x + strip.W, y + strip.H / 2),
                                         paramIdx, strip, IChannelBlend(), true);
    widgets.push_back(box);
    return box;
}

IControl* GUIHelper9::AddVersionText(IAudioPlugin* plugin, IGraphics* graphics, const char* version,
                                     int placement)
{
    // A null version gives just "v".
    const std::string text = std::string("v") + (version ? version : "");
    const int bottom = graphics->Height() - kVersionBottomMargin;
    int x = 0, y = 0;
    switch (placement)
    {
    case kPlaceBottomCenter:
        x = graphics->Width() / 2;
        y = bottom;
        break;
    // Bottom-left keeps x at 0, so the text is centred on the editor's left edge.
    case kPlaceBottomLeft:
        y = bottom;
        break;
    case kPlaceBottomRight:
        // Moves left by half the text size for each character after the "v", then right by 9.
        // Example: "v1.2.3" on a 600-pixel editor gives 600 - 5 * 12 / 2 + 9 = 579.
        x = graphics->Width() - static_cast<int>(text.size() - 1) * kVersionTextSize / 2 + 9;
        y = bottom;
        break;
    // `kPlaceTop` and unknown placements put the text at (0, 0).
    default:
        break;
    }
    // A zero-height rectangle: the text is drawn centred on x from y downwards, unclipped.
    const IText style(kVersionTextSize, versionColor, kFace, IText::kStyleNormal,
                      IText::kAlignCenter);
    auto* control = new ITextControl(
        plugin, IRECT(x - kVersionHalfWidth, y, x + kVersionHalfWidth, y), style, text.c_str());
    texts.push_back(control);
    return control;
}

IBitmapControlAnim2* GUIHelper9::AddAnimatedLogo(IAudioPlugin* plugin, IGraphics* graphics, int id,
                                                 const char* file, int placement)
{
    const IBitmapStrip strip = graphics->LoadStrip(id, file, kLogoFrames);
    // The logo is flush with the right edge. At bottom-centre it sits one frame height above the
    // last row: with a 620-pixel editor and 40-pixel frames, y = 579.
    const int x = graphics->Width() - strip.W;
    const int y =
        placement == kPlaceBottomCenter ? graphics->Height() - 1 - strip.H / kLogoFrames : 0;
    auto* logo = new IBitmapControlAnim2(plugin, x, y, strip, kLogoSpeed, true, true, 0);
    bitmaps.push_back(logo);
    logo->SetIgnoresMouse(true);
    return logo;
}

IControl* GUIHelper9::AddNamePlate(IAudioPlugin* plugin, IGraphics* graphics, int id,
                                   const char* file, int placement)
{
    const IBitmapStrip strip = graphics->LoadStrip(id, file, 1);
    // Bottom-centre keeps 13 pixels between the plate and the editor's bottom; every other
    // placement puts it 6 pixels from the top. x is always 5.
    const int y = placement == kPlaceBottomCenter
                      ? graphics->Height() - strip.H - kNamePlateBottomMargin
                      : kNamePlateTop;
    auto* plate = new IBitmapControl(plugin, kNamePlateLeft, y, -1, strip);
    bitmaps.push_back(plate);
    plate->SetIgnoresMouse(true);
    return plate;
}

IHelpButtonControl* GUIHelper9::AddHelpButton(IAudioPlugin* plugin, IGraphics* graphics, int id,
                                              const char* file, const char* documentPath,
                                              int placement)
{
    const IBitmapStrip strip = graphics->LoadStrip(id, file, 1);
    int x = 0, y = 0;
    // Only bottom-centre positions the button; every other placement leaves it at (0, 0).
    if (placement == kPlaceBottomCenter)
    {
        x = graphics->Width() - strip.W - kHelpRightMargin;
        y = graphics->Height() - strip.H - kHelpBottomMargin;
    }
    // The manual must lie directly in the resource folder: keep only the document's name.
    std::string name = documentPath ? documentPath : "";
    // Only '/' separators are stripped: "docs/manual.pdf" becomes "manual.pdf".
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string folder;
    // When the resource folder cannot be found, the button gets an empty path.
    const std::string path = graphics->ResourceFolder(&folder) ? folder + "/" + name : "";
    auto* button = new IHelpButtonControl(plugin, x, y, strip, path.c_str());
    bitmaps.push_back(button);
    return button;
}

void GUIHelper9::AttachAll(IGraphics* graphics)
{
    // The editor receives the lists in this order, and each list front to back.
    for (auto* list : {&bitmaps, &widgets, &texts, &graphs, &meters, &buttons})
    {
        // Taken one by one, so that a failure leaves the rest to the destructor and nothing
        // is owned twice.
        while (!list->empty())
        {
            IControl* c = list->front();
            list->erase(list->begin());
            graphics->AddControl(c);
        }
    }
}
