// SPDX-License-Identifier: MIT
#pragma once

#include "Canvas.h"

/// The colours every bitmap shares, so that panels, knobs and fields look lit by one light from
/// the upper left.
namespace artwork::palette
{

inline const Colour kChassisTop = Hex(0xdfe1e5);
inline const Colour kChassisBottom = Hex(0xcdd0d5);
inline const Colour kPanel = Hex(0xf4f4f2);
inline const Colour kPanelShade = Hex(0xe9eaea);
inline const Colour kPanelEdge = Hex(0xb4b8bf);
inline const Colour kHighlight = Hex(0xffffff);
inline const Colour kShadow = Hex(0x1a2230);
/// Group captions: quieter than the control titles the editor draws in grey 110.
inline const Colour kCaption = Hex(0x7d8897);

inline const Colour kBlueLight = Hex(0x6aa8ec);
inline const Colour kBlue = Hex(0x2f74c8);
inline const Colour kBlueDark = Hex(0x173f73);
inline const Colour kBlueGlow = Hex(0x3b94ff);
inline const Colour kTrack = Hex(0xc9ced6);

inline const Colour kWell = Hex(0x22272f);
inline const Colour kWellLight = Hex(0x353c47);
inline const Colour kInk = Hex(0x27303c);

} // namespace artwork::palette
