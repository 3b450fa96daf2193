// SPDX-License-Identifier: MIT
#pragma once

/// Sizes of the editor's bitmaps and where the editor's layout puts them.
///
/// The editor computes every control rectangle from the bitmap sizes and the layout's anchor
/// points (SubraEditorLayout, read here); the background's panels are drawn from the same
/// arithmetic so that titles, knobs and value fields land on them. The artwork test checks the
/// generated files against it.

#include "SubraEditorLayout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace artwork
{

constexpr int kEditorWidth = SubraEditorLayout::kWidth;
constexpr int kEditorHeight = SubraEditorLayout::kHeight;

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
constexpr int kCheckBoxFrames = SubraEditorLayout::kCheckBoxFrames;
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
    const char* file; ///< in the output folder
    KnobKind kind;
    int x, y;
    int titleSize;
    Group group;
};

/// The file name without the editor's image folder.
constexpr const char* ImageFileName(const char* path)
{
    const std::string_view folder = SubraEditorLayout::kImageFolder;
    return std::string_view(path).substr(0, folder.size()) == folder ? path + folder.size() : path;
}

/// The strip a knob shows: the layout names its file and frame count.
constexpr KnobKind KnobKindOf(const SubraEditorLayout::Knob& k)
{
    if (k.frames == kOrderKnobFrames)
        return KnobKind::Order;
    return std::string_view(ImageFileName(k.file)) == "blue-knob-small.png" ? KnobKind::Small
                                                                            : KnobKind::Large;
}

/// The panel a parameter's control sits on.
constexpr Group GroupOf(int param)
{
    switch (param)
    {
    case SubraParams::kThreshold:
    case SubraParams::kPhantomFreq:
    case SubraParams::kPhantomMix:
        return Group::Phantom;
    case SubraParams::kAdaptivePhant:
        return Group::Mode;
    case SubraParams::kSubOrder:
    case SubraParams::kSubMix:
        return Group::SubOctave;
    default:
        return Group::Output;
    }
}

constexpr std::size_t kKnobCount = std::size(SubraEditorLayout::kKnobs);

constexpr std::array<KnobPlacement, kKnobCount> KnobPlacements()
{
    std::array<KnobPlacement, kKnobCount> out{};
    for (std::size_t i = 0; i < kKnobCount; ++i)
    {
        const SubraEditorLayout::Knob& k = SubraEditorLayout::kKnobs[i];
        out[i] = {
            k.title, ImageFileName(k.file), KnobKindOf(k), k.x, k.y, k.titleSize, GroupOf(k.param),
        };
    }
    return out;
}

/// The six knobs in the order the layout creates them.
constexpr std::array<KnobPlacement, kKnobCount> kKnobs = KnobPlacements();

struct CheckPlacement
{
    const char* title;
    int x, y;
    Group group;
};
constexpr int kCheckTitleSize = SubraEditorLayout::kCheckBoxTitleSize;

constexpr std::size_t kCheckBoxCount = std::size(SubraEditorLayout::kCheckBoxes);

constexpr std::array<CheckPlacement, kCheckBoxCount> CheckPlacements()
{
    std::array<CheckPlacement, kCheckBoxCount> out{};
    for (std::size_t i = 0; i < kCheckBoxCount; ++i)
    {
        const SubraEditorLayout::CheckBox& c = SubraEditorLayout::kCheckBoxes[i];
        out[i] = {c.title, c.x, c.y, GroupOf(c.param)};
    }
    return out;
}

constexpr std::array<CheckPlacement, kCheckBoxCount> kCheckBoxes = CheckPlacements();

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
