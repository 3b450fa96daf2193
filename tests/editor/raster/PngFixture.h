// SPDX-License-Identifier: MIT
#pragma once

// Writes small PNG images of any colour type straight with libpng, so that the loader is
// checked against files it did not make itself.
#include "PngBytes.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

struct PngFixture
{
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    /// Samples row by row, channel by channel, at the bit depth (palette indices for palette
    /// images).
    std::vector<int> samples;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha; // tRNS of a palette image
    bool hasTransparentColor = false;  // tRNS of a grey or RGB image
    png_color_16 transparentColor{};
};

inline int PngChannels(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

inline std::vector<uint8_t> EncodePng(const PngFixture& f)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()),
                     nullptr);
    if (f.hasTransparentColor)
        png_set_tRNS(png, info, nullptr, 0, &f.transparentColor);
    png_write_info(png, info);

    // Pack the samples of each row at the bit depth, most significant bits first.
    const int channels = PngChannels(f.colorType);
    const size_t rowBits = static_cast<size_t>(f.width) * channels * f.bitDepth;
    std::vector<std::vector<uint8_t>> rows(f.height, std::vector<uint8_t>((rowBits + 7) / 8));
    for (int y = 0; y < f.height; ++y)
        for (int i = 0; i < f.width * channels; ++i)
        {
            const unsigned v =
                static_cast<unsigned>(f.samples[static_cast<size_t>(y) * f.width * channels + i]);
            const size_t bit = static_cast<size_t>(i) * f.bitDepth;
            if (f.bitDepth == 16)
            {
                rows[y][bit / 8] = static_cast<uint8_t>(v >> 8);
                rows[y][bit / 8 + 1] = static_cast<uint8_t>(v);
            }
            else
                rows[y][bit / 8] |= static_cast<uint8_t>(v << (8 - f.bitDepth - bit % 8));
        }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

/// A file in /tmp, removed with the object.
class TempFile
{
public:
    TempFile()
    {
        char name[] = "/tmp/raster-png-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
    }
    ~TempFile() { std::remove(path.c_str()); }
    void Write(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    std::string path;
};
