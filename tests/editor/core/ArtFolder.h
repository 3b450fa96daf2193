// SPDX-License-Identifier: MIT
#pragma once

#include "RasterMemBitmap.h"
#include "RasterPng.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

/// A resource folder of generated bitmaps whose pixels tell what was drawn: frame k of a strip
/// is filled with FrameColour(k), so a painted pixel names the frame it came from.
class ArtFolder
{
public:
    ArtFolder()
    {
        char pattern[] = "/tmp/subra-editor-art-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
        std::ofstream(path + "/dummy.txt") << "marker\n";
    }
    ~ArtFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    ArtFolder(const ArtFolder&) = delete;
    ArtFolder& operator=(const ArtFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

    /// Opaque, distinct for every frame number from 1 to 4095.
    static RasterPixel FrameColour(int frame)
    {
        return RasterRGBA(frame & 0xff, 0x40 + ((frame >> 8) & 0x0f) * 8, 0xc8, 255);
    }
    /// The frame number a pixel of FrameColour came from, or -1.
    static int FrameOf(RasterPixel p)
    {
        if (RasterBlue(p) != 0xc8 || RasterAlpha(p) != 255 || RasterGreen(p) < 0x40)
            return -1;
        return RasterRed(p) | (((RasterGreen(p) - 0x40) / 8) << 8);
    }

    /// A strip of frames of w x frameH pixels, frame k in FrameColour(k); alpha 255 unless
    /// given.
    void WriteStrip(const std::string& name, int w, int frameH, int frames, int alpha = 255) const
    {
        RasterMemBitmap bmp(w, frameH * frames, 4);
        for (int y = 0; y < frameH * frames; ++y)
        {
            RasterPixel* row = RasterRow(bmp, y);
            const RasterPixel c = FrameColour(y / frameH + 1);
            for (int x = 0; x < w; ++x)
                row[x] = (c & 0x00ffffffu) | (static_cast<RasterPixel>(alpha) << 24);
        }
        RasterWritePng(File(name).c_str(), bmp);
    }

    void WriteSolid(const std::string& name, int w, int h, RasterPixel colour) const
    {
        RasterMemBitmap bmp(w, h, 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                RasterRow(bmp, y)[x] = colour;
        RasterWritePng(File(name).c_str(), bmp);
    }

private:
    std::string path;
};
