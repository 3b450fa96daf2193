// SPDX-License-Identifier: MIT
#pragma once

#include "ArtworkLayout.h"
#include "Canvas.h"

#include <string>
#include <vector>

namespace artwork
{

/// One light panel of the background and the caption in its top-left corner.
struct Panel
{
    Rect area;
    const char* caption; ///< empty for none
};

/// The background's panels, computed from where the layout puts each group's titles, knobs,
/// check boxes and value fields. Titles are measured with the font the bitmaps use.
std::vector<Panel> BackgroundPanels(cairo_t* measure);

/// Checks that no caption overlaps a control and no panel overlaps another or the editor's
/// edge; returns a description of the first problem, or an empty string.
std::string CheckPanels(cairo_t* measure, const std::vector<Panel>& panels);

/// The editor's whole background: chassis, panels, captions, the octave numbers of the
/// sub-octave knob and a small picture of what the effect adds.
void PaintBackground(Canvas& canvas, const std::vector<Panel>& panels);

} // namespace artwork
