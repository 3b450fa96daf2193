// SPDX-License-Identifier: MIT
#pragma once

#include "IRECT.h"
#include "PlatformInput.h"

#include <cstdint>

/// The arithmetic of the macOS view binding, kept free of AppKit so that every machine tests
/// it. The Cocoa view's origin is its bottom-left corner with y growing upwards; the editor's
/// is the top-left corner with y growing downwards.

/// A rectangle in the view's coordinates (origin bottom-left).
struct CocoaRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

/// Where a mouse event at view point (viewX, viewY) lands in the editor. The view reports
/// positions two pixels right of and three above the pixel under the pointer's hot spot, so
/// the offsets put the click on the pixel the user sees.
void CocoaEditorPoint(double viewX, double viewY, int editorHeight, int* x, int* y);

/// The editor area a view redraw rectangle covers (each edge truncated).
IRECT CocoaEditorRect(const CocoaRect& r, int editorHeight);

/// The view rectangle holding every pixel of an editor rectangle, whose right and bottom
/// edges count as inside here: what the redraw timer invalidates, where a tooltip is
/// registered and where a menu pops up.
CocoaRect CocoaInclusiveRect(const IRECT& r, int editorHeight);

/// The view rectangle an overlay (a control's own bitmap) is drawn into.
CocoaRect CocoaOverlayRect(const IRECT& r, int editorHeight);

/// The named key of a Cocoa virtual key code (space bar and arrows); Other for the rest.
PlatformKey CocoaNamedKey(int virtualKey);

/// Point size of the value-entry field's font for a text style of the given size.
int CocoaEntryFontSize(int styleSize);

/// True when the context maps one unit to so many device pixels that the editor's picture is
/// doubled before it is drawn (a high-resolution display).
bool CocoaIsHighResolution(double deviceScale);

/// Pixels per row of the doubled picture: twice the editor's width, padded to a multiple of 4.
int CocoaDoubledSpan(int width);

/// Doubles a picture of width x height pixels (rows of srcSpan pixels) into dst, each pixel
/// becoming a 2 x 2 block; dst holds 2 x height rows of CocoaDoubledSpan(width) pixels.
void CocoaDoublePixels(const uint32_t* src, int width, int height, int srcSpan, uint32_t* dst);
