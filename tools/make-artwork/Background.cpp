// SPDX-License-Identifier: MIT
#include "Background.h"

#include "Knob.h"
#include "Palette.h"

#include <cmath>
#include <cstdio>

namespace artwork
{

using namespace palette;

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kPanelPad = 8;      ///< around knobs, value fields and check boxes
constexpr int kTitlePad = 2;      ///< around titles, which may come close to a panel's side
constexpr int kCaptionBand = 16;  ///< room above the controls for the panel's caption
constexpr int kCaptionHeight = 9; ///< a caption's letters, from the top of its band
// Font size of the panel captions, passed to SetFont.
constexpr double kCaptionSize = 8.5;
constexpr double kCaptionSpacing = 1.2;
// Space kept between the picture panel and the sub-octave panel and name plate.
constexpr int kPanelGap = 8;
constexpr int kMinPanelGap = 4; ///< chassis visible between two panels

/// The editor sizes its fonts by line height; DejaVu Sans, which stands in for the layout's
/// face, has a line height of 1.164 em.
constexpr double kLineHeightPerEm = 1.164;

// The layout's title size is a line height in pixels. Dividing it by 1.164 gives the font size;
// for example, 20 becomes about 17.2. The width is rounded up so the title rectangle is never
// narrower than the text.
int TitleWidth(cairo_t* cr, const char* title, int titleSize)
{
    SetFont(cr, kTitleSizes[titleSize].fontSize / kLineHeightPerEm, true);
    return static_cast<int>(std::ceil(TextWidth(cr, title)));
}

Rect KnobTitle(cairo_t* cr, const KnobPlacement& k)
{
    return TitleRect(k.x, k.y, KnobSizeOf(k.kind), k.titleSize,
                     TitleWidth(cr, k.title, k.titleSize));
}

Rect CheckTitle(cairo_t* cr, const CheckPlacement& c)
{
    return TitleRect(c.x, c.y, kCheckBoxSize, kCheckTitleSize,
                     TitleWidth(cr, c.title, kCheckTitleSize));
}

// A knob's group is its title grown by 2 pixels, united with the knob and value-field bitmap grown
// by 8.
Rect KnobGroup(cairo_t* cr, const KnobPlacement& k)
{
    return KnobTitle(cr, k).Grown(kTitlePad).Union(
        KnobRect(k).Union(FieldBitmapRect(k)).Grown(kPanelPad));
}

Rect CheckGroup(cairo_t* cr, const CheckPlacement& c)
{
    return CheckTitle(cr, c).Grown(kTitlePad).Union(CheckBoxRect(c).Grown(kPanelPad));
}

// Only the top grows, by 16 pixels for the caption. The other sides already carry the group
// padding.
Rect PanelAround(Rect content)
{
    content.t -= kCaptionBand;
    return content;
}

// The caption sits 8 pixels in from the panel's left and 4 down from its top, and is 9 pixels
// tall. Its width comes from the letter-spaced text.
Rect CaptionRect(cairo_t* cr, const Panel& p)
{
    SetFont(cr, kCaptionSize, true);
    int w = static_cast<int>(std::ceil(SpacedTextWidth(cr, p.caption, kCaptionSpacing)));
    return {p.area.l + 8, p.area.t + 4, p.area.l + 8 + w, p.area.t + 4 + kCaptionHeight};
}

void DrawPanel(cairo_t* cr, const Rect& r)
{
    // Half-pixel offsets put the 1-pixel edge stroke on pixel centres, and the width and height
    // shrink by one to match.
    const double x = r.l + 0.5, y = r.t + 0.5, w = r.Width() - 1, h = r.Height() - 1;
    const double radius = 6;
    // A faint shadow 1 pixel right and 2 down, drawn before the panel covers most of it.
    SetColour(cr, Colour{kShadow.r, kShadow.g, kShadow.b, 0.10});
    RoundedRect(cr, x + 1, y + 2, w, h, radius);
    cairo_fill(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, y, 0, y + h);
    AddStop(fill, 0.0, kPanel);
    AddStop(fill, 1.0, kPanelShade);
    cairo_set_source(cr, fill);
    RoundedRect(cr, x, y, w, h, radius);
    // The fill keeps its path so the edge stroke can follow the same rounded rectangle. The
    // pattern can be destroyed once cairo holds it as the source.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1.0);
    SetColour(cr, kPanelEdge);
    cairo_stroke(cr);
    // Light falls on the upper edge.
    SetColour(cr, Colour{1, 1, 1, 0.9});
    // The highlight runs one pixel below the top, between the rounded corners.
    cairo_move_to(cr, x + radius, y + 1);
    cairo_line_to(cr, x + w - radius, y + 1);
    cairo_stroke(cr);
}

void DrawCaption(cairo_t* cr, const Panel& p)
{
    Rect r = CaptionRect(cr, p);
    SetFont(cr, kCaptionSize, true);
    SetColour(cr, kCaption);
    // The caption's baseline is the bottom of its rectangle.
    ShowSpacedText(cr, r.l, r.b, p.caption, kCaptionSpacing);
}

/// The octave numbers 1 to 4 around the sub-octave knob, one at each of its positions.
void DrawOrderNumbers(cairo_t* cr, const KnobPlacement& k)
{
    const double cx = k.x + KnobSizeOf(k.kind) / 2.0;
    const double cy = k.y + KnobSizeOf(k.kind) / 2.0;
    const double radius = KnobSizeOf(k.kind) / 2.0 + 4;
    SetFont(cr, 9, true);
    SetColour(cr, kCaption);
    for (int i = 0; i < kOrderKnobFrames; ++i)
    {
        // The four frames map to fractions 0, 1/3, 2/3 and 1. Subtracting 90 degrees makes an
        // angle of 0 from KnobAngle point straight up in cairo's y-down coordinates.
        double a = (KnobAngle(static_cast<double>(i) / (kOrderKnobFrames - 1)) - 90) * kPi / 180;
        char label[2] = {static_cast<char>('1' + i), 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, label, &e);
        double px = cx + radius * std::cos(a), py = cy + radius * std::sin(a);
        // Subtracting the bearings and half the extents centres each digit's ink on its point on
        // the circle.
        cairo_move_to(cr, px - e.x_bearing - e.width / 2, py - e.y_bearing - e.height / 2);
        cairo_show_text(cr, label);
    }
}

/// A little spectrum: the fundamental a small speaker cannot play (dashed), the phantom
/// harmonics above it and the sub-octave below, on a baseline.
void DrawSpectrumPicture(cairo_t* cr, const Rect& area)
{
    // The baseline sits at a half pixel so the 1-pixel line is crisp. Bars start 10 pixels below
    // the caption band, and the width is split into 7 steps.
    const double base = area.b - 10.5;
    const double top = area.t + kCaptionBand + 10;
    const double left = area.l + 12, right = area.r - 10;
    const double step = (right - left) / 7.0;
    const double height = base - top;
    auto bar = [&](double x, double h) { cairo_rectangle(cr, x - 2.5, base - h, 5, h); };

    SetColour(cr, kTrack);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, left - 4, base + 0.5);
    cairo_line_to(cr, right + 4, base + 0.5);
    cairo_stroke(cr);

    SetColour(cr, Mix(kBlueDark, kBlue, 0.5));
    // The sub-octave bar sits at half a step, at 55% of the height.
    bar(left + 0.5 * step, height * 0.55); // sub-octave
    cairo_fill(cr);

    const double dash[] = {2.0, 2.0};
    cairo_set_dash(cr, dash, 2, 0);
    SetColour(cr, kBlue);
    // The missing fundamental is a dashed outline at the first step, at 95% of the height. The
    // dash is cleared afterwards so later shapes are solid.
    cairo_rectangle(cr, left + step - 2, base - height * 0.95 + 0.5, 4, height * 0.95 - 0.5);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);

    // Harmonic bars shrink as 0.85 / (n - 1)^0.6 of the height: n = 2 gives 0.85 and n = 6 about
    // 0.32. Their colour goes from glow to light.
    for (int n = 2; n <= 6; ++n)
    {
        SetColour(cr, Mix(kBlueGlow, kBlueLight, (n - 2) / 4.0));
        bar(left + n * step, height * 0.85 / std::pow(n - 1, 0.6));
        cairo_fill(cr);
    }
}

} // namespace

std::vector<Panel> BackgroundPanels(cairo_t* cr)
{
    // The groups start empty, and uniting an empty rectangle returns the other one, so the first
    // control of a group sets its rectangle.
    Rect groups[4];
    for (const KnobPlacement& k : kKnobs)
        groups[static_cast<int>(k.group)] =
            groups[static_cast<int>(k.group)].Union(KnobGroup(cr, k));
    for (const CheckPlacement& c : kCheckBoxes)
        groups[static_cast<int>(c.group)] =
            groups[static_cast<int>(c.group)].Union(CheckGroup(cr, c));
    const Rect& phantom = groups[static_cast<int>(Group::Phantom)];
    const Rect& mode = groups[static_cast<int>(Group::Mode)];
    const Rect& sub = groups[static_cast<int>(Group::SubOctave)];
    const Rect& output = groups[static_cast<int>(Group::Output)];

    Panel p{PanelAround(phantom), "PHANTOM"};
    Panel m{PanelAround(mode), "MODE"};
    Panel s{PanelAround(sub), "SUB OCTAVE"};
    Panel o{PanelAround(output), "OUTPUT"};
    // Rows line up: the top row shares its top edge, the bottom row its bottom edge, and the
    // mode panel reaches over the full height of the phantom panel's first row.
    p.area.t = m.area.t = std::min(p.area.t, m.area.t);
    // The sub-octave and output panels share their bottom edge.
    s.area.b = o.area.b = std::max(s.area.b, o.area.b);
    // The mode and output panels share their left and right edges, forming one column.
    m.area.l = o.area.l = std::min(m.area.l, o.area.l);
    m.area.r = o.area.r = std::max(m.area.r, o.area.r);
    // The column left of the sub-octave panel, above the name plate, holds the picture.
    Panel picture{{p.area.l, s.area.t, s.area.l - kPanelGap, PlateRect().t - kPanelGap}, ""};
    // Panels are returned in this order, and CheckPanels reports problems by these indices.
    return {p, m, s, o, picture};
}

// Returns the text of the first problem found, or an empty string when the panels fit.
std::string CheckPanels(cairo_t* cr, const std::vector<Panel>& panels)
{
    std::vector<Rect> controls;
    for (const KnobPlacement& k : kKnobs)
        controls.insert(controls.end(), {KnobTitle(cr, k), KnobRect(k), FieldBitmapRect(k)});
    for (const CheckPlacement& c : kCheckBoxes)
        controls.insert(controls.end(), {CheckTitle(cr, c), CheckBoxRect(c)});
    controls.push_back(PlateRect());
    controls.push_back(LogoRect());
    controls.push_back(HelpRect());
    const Rect editor{0, 0, kEditorWidth, kEditorHeight};
    char message[160];
    for (size_t i = 0; i < panels.size(); ++i)
    {
        const Panel& p = panels[i];
        if (!editor.Contains(p.area))
        {
            std::snprintf(message, sizeof message, "panel %zu leaves the editor", i);
            return message;
        }
        for (size_t j = i + 1; j < panels.size(); ++j)
            if (p.area.Grown(kMinPanelGap / 2).Meets(panels[j].area.Grown(kMinPanelGap / 2)))
            {
                std::snprintf(message, sizeof message, "panels %zu and %zu overlap or touch", i, j);
                return message;
            }
        // The picture panel has no caption to check.
        if (!*p.caption)
            continue;
        Rect caption = CaptionRect(cr, p);
        // Each caption, grown by 2 pixels, must stay clear of every control, title, plate, logo
        // and help rectangle.
        for (const Rect& c : controls)
            if (caption.Grown(2).Meets(c))
            {
                std::snprintf(message, sizeof message,
                              "caption \"%s\" comes too close to a control", p.caption);
                return message;
            }
    }
    return {};
}

void PaintBackground(Canvas& canvas, const std::vector<Panel>& panels)
{
    cairo_t* cr = canvas.Context();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_pattern_t* chassis = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(chassis, 0.0, kChassisTop);
    AddStop(chassis, 1.0, kChassisBottom);
    cairo_set_source(cr, chassis);
    cairo_paint(cr);
    cairo_pattern_destroy(chassis);

    // A thin blue rule along the top edge.
    SetColour(cr, kBlue);
    cairo_rectangle(cr, 0, 0, w, 3);
    cairo_fill(cr);
    SetColour(cr, Colour{1, 1, 1, 0.6});
    cairo_rectangle(cr, 0, 3, w, 1);
    cairo_fill(cr);

    // Each panel is painted before its caption or picture, so the panel's fill does not cover
    // them.
    for (const Panel& p : panels)
    {
        DrawPanel(cr, p.area);
        if (*p.caption)
            DrawCaption(cr, p);
        else
            DrawSpectrumPicture(cr, p.area);
    }
    // The order numbers are drawn after all panels so no panel covers them.
    for (const KnobPlacement& k : kKnobs)
        if (k.kind == KnobKind::Order)
            DrawOrderNumbers(cr, k);
}

} // namespace artwork
