// SPDX-License-Identifier: MIT
#pragma once

/// Sizes of the editor's bitmaps and where the editor's layout puts them.
///
/// The editor computes every control rectangle from the bitmap sizes and the layout's anchor
/// points; the background's panels are drawn from the same arithmetic so that titles, knobs
/// and value fields land on them. The artwork test checks the generated files against it.

#include <algorithm>

namespace artwork
{

constexpr int kEditorWidth = 454;
constexpr int kEditorHeight = 375;

/// Knob frames are square and stacked vertically in one strip.
constexpr int kKnobSize = 64;
constexpr int kSmallKnobSize = 48;
constexpr int kKnobFrames = 180;
/// The sub-octave knob has one frame per octave order 1 to 4.
constexpr int kOrderKnobFrames = 4;
/// A knob turns through this many degrees from its lowest to its highest value, centred on
/// twelve o'clock.
constexpr double kKnobSweepDegrees = 300.0;

/// Value-field bitmap: 15 rows tall, so that it starts on the same row as the value text
/// (y + 2 * (kh / 2) + fh - 1 == y + kh + 14 for even knob heights).
constexpr int kFieldWidth = 80;
constexpr int kFieldHeight = 15;

constexpr int kCheckBoxSize = 24; ///< one frame; the strip holds off and on
constexpr int kCheckBoxFrames = 2;
constexpr int kLogoSize = 32;
constexpr int kLogoFrames = 31;
constexpr int kPlateWidth = 96;
constexpr int kPlateHeight = 64;
constexpr int kHelpSize = 22;

struct Rect
{
    int l = 0, t = 0, r = 0, b = 0;
    int Width() const { return r - l; }
    int Height() const { return b - t; }
    bool Empty() const { return r <= l || b <= t; }
    bool Contains(const Rect& o) const { return o.l >= l && o.t >= t && o.r <= r && o.b <= b; }
    bool Meets(const Rect& o) const { return o.l < r && l < o.r && o.t < b && t < o.b; }
    Rect Union(const Rect& o) const
    {
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return {std::min(l, o.l), std::min(t, o.t), std::max(r, o.r), std::max(b, o.b)};
    }
    Rect Grown(int by) const { return {l - by, t - by, r + by, b + by}; }
};

enum class KnobKind
{
    Large,
    Small,
    Order
};

/// Title sizes of the layout: font size in pixels and the title's bottom above the widget.
struct TitleSize
{
    int fontSize;
    double factor; ///< applied to the base offset of 15 pixels
};
constexpr TitleSize kTitleSizes[] = {{20, 1.0}, {13, 0.65}, {11, 0.55}, {24, 1.2}};

/// The background panel a control sits on.
enum class Group
{
    Phantom,
    Mode,
    SubOctave,
    Output
};

struct KnobPlacement
{
    const char* title;
    const char* file;
    KnobKind kind;
    int x, y;
    int titleSize;
    Group group;
};

/// The six knobs in the order the layout creates them.
constexpr KnobPlacement kKnobs[] = {
    {"THRS.", "blue-knob-small.png", KnobKind::Small, 40, 88, 1, Group::Phantom},
    {"PHANT. FREQ", "blue-knob.png", KnobKind::Large, 122, 72, 0, Group::Phantom},
    {"PHANT. MIX", "blue-knob.png", KnobKind::Large, 256, 72, 0, Group::Phantom},
    {"OUT GAIN", "blue-knob-small.png", KnobKind::Small, 376, 251, 1, Group::Output},
    {"SUB OCT.", "blue-knob-4.png", KnobKind::Order, 122, 234, 0, Group::SubOctave},
    {"SUB MIX", "blue-knob.png", KnobKind::Large, 256, 234, 0, Group::SubOctave},
};

struct CheckPlacement
{
    const char* title;
    int x, y;
    Group group;
};
constexpr int kCheckTitleSize = 1;
constexpr CheckPlacement kCheckBoxes[] = {{"MONO OUT", 386, 186, Group::Output},
                                          {"ADAPTIVE", 386, 100, Group::Mode}};

inline int KnobSizeOf(KnobKind kind)
{
    return kind == KnobKind::Small ? kSmallKnobSize : kKnobSize;
}

inline int KnobFramesOf(KnobKind kind)
{
    return kind == KnobKind::Order ? kOrderKnobFrames : kKnobFrames;
}

inline Rect KnobRect(const KnobPlacement& k)
{
    int s = KnobSizeOf(k.kind);
    return {k.x, k.y, k.x + s, k.y + s};
}

/// Where the value-field bitmap goes under a knob.
inline Rect FieldBitmapRect(const KnobPlacement& k)
{
    int s = KnobSizeOf(k.kind);
    int l = k.x + s / 2 - kFieldWidth / 2;
    int t = k.y + 2 * (s / 2) + kFieldHeight - 1;
    return {l, t, l + kFieldWidth, t + kFieldHeight};
}

/// Where the value text goes under a knob.
inline Rect FieldTextRect(const KnobPlacement& k)
{
    int s = KnobSizeOf(k.kind);
    int l = k.x + s / 2 - kFieldWidth / 2;
    return {l, k.y + s + 14, l + kFieldWidth, k.y + s + 28};
}

/// Title band above a widget `width` pixels wide at (x, y), for a title `textWidth` pixels wide.
inline Rect TitleRect(int x, int y, int width, int titleSize, int textWidth)
{
    const TitleSize& ts = kTitleSizes[titleSize];
    double offset = -15.0 * ts.factor;
    int l = x + width / 2 - textWidth / 2;
    return {l, static_cast<int>(y + offset - ts.fontSize), l + textWidth,
            static_cast<int>(y + offset)};
}

inline Rect CheckBoxRect(const CheckPlacement& c)
{
    return {c.x, c.y, c.x + kCheckBoxSize, c.y + kCheckBoxSize};
}

inline Rect LogoRect()
{
    int x = kEditorWidth - kLogoSize;
    int y = kEditorHeight - 1 - kLogoSize;
    return {x, y, x + kLogoSize, y + kLogoSize};
}

inline Rect PlateRect()
{
    int y = kEditorHeight - kPlateHeight - 13;
    return {5, y, 5 + kPlateWidth, y + kPlateHeight};
}

inline Rect HelpRect()
{
    int x = kEditorWidth - kHelpSize - 44;
    int y = kEditorHeight - kHelpSize - 4;
    return {x, y, x + kHelpSize, y + kHelpSize};
}

/// The version text hangs from this point, centred on it, 12 pixels tall.
constexpr int kVersionX = kEditorWidth / 2;
constexpr int kVersionY = kEditorHeight - 15;
constexpr int kVersionFontSize = 12;

} // namespace artwork
