// SPDX-License-Identifier: MIT
// make-artwork OUTDIR: draws the editor's nine bitmaps into OUTDIR.

#include "ArtworkLayout.h"
#include "Background.h"
#include "Knob.h"
#include "Widgets.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace artwork;

namespace
{

// One output bitmap: file name in the output directory, canvas size and the function that paints
// it.
struct Bitmap
{
    const char* file;
    int width, height;
    std::function<void(Canvas&)> paint;
};

} // namespace

int main(int argc, char** argv)
{
    // Any argument starting with '-' is refused, so an option is never taken as the directory;
    // usage errors exit with 2, failures with 1.
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: make-artwork OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];

    std::vector<Panel> panels;
    {
        // A 1 by 1 canvas serves only to measure text. The panels are computed and checked before
        // any file is written, so a bad layout writes nothing.
        Canvas scratch(1, 1);
        panels = BackgroundPanels(scratch.Context());
        std::string problem = CheckPanels(scratch.Context(), panels);
        if (!problem.empty())
        {
            std::fprintf(stderr, "make-artwork: background layout: %s\n", problem.c_str());
            return 1;
        }
    }

    // Strip heights are the frame size times the frame count, which PaintFrames divides back into
    // equal frames.
    const Bitmap bitmaps[] = {
        {"background.png", kEditorWidth, kEditorHeight,
         [&](Canvas& c) { PaintBackground(c, panels); }},
        {"blue-knob.png", kKnobSize, kKnobSize * kKnobFrames,
         [](Canvas& c) { PaintKnobStrip(c, kKnobSize, kKnobFrames); }},
        {"blue-knob-small.png", kSmallKnobSize, kSmallKnobSize * kKnobFrames,
         [](Canvas& c) { PaintKnobStrip(c, kSmallKnobSize, kKnobFrames); }},
        {"blue-knob-4.png", kKnobSize, kKnobSize * kOrderKnobFrames,
         [](Canvas& c) { PaintKnobStrip(c, kKnobSize, kOrderKnobFrames); }},
        {"textfield.png", kFieldWidth, kFieldHeight, PaintValueField},
        {"checkbox.png", kCheckBoxSize, kCheckBoxSize * kCheckBoxFrames, PaintCheckBox},
        {"logo-anim.png", kLogoSize, kLogoSize * kLogoFrames,
         [](Canvas& c) { PaintLogo(c, kLogoFrames); }},
        {"plugname.png", kPlateWidth, kPlateHeight, PaintNamePlate},
        {"help-button.png", kHelpSize, kHelpSize, PaintHelpButton},
    };
    // Each canvas lives for one iteration only; the first failed write stops the run, leaving the
    // files written so far.
    for (const Bitmap& b : bitmaps)
    {
        Canvas canvas(b.width, b.height);
        b.paint(canvas);
        std::string error;
        if (!canvas.WritePng(dir + "/" + b.file, error))
        {
            std::fprintf(stderr, "make-artwork: %s\n", error.c_str());
            return 1;
        }
    }
    // Hand back the font caches, so that the leak checker of sanitizer builds sees none.
    cairo_debug_reset_static_data();
    // Called after cairo's reset, since cairo's font caches sit on top of fontconfig.
    FcFini();
    return 0;
}
