// SPDX-License-Identifier: MIT
// What painting the editor costs in the raster layer: the blits of the background and of knob
// frames, decoding a PNG, and drawing a value field's text from cached glyphs. Sizes are the
// editor's: a 454 x 375 paint bitmap and knob frames of about 60 x 60.
#include "RasterBlit.h"
#include "RasterCachedFont.h"
#include "RasterMemBitmap.h"
#include "RasterPng.h"
#include "RasterSysBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kEditorW = 454, kEditorH = 375, kKnob = 60;

// A picture with every alpha value, so that each path of copy-with-alpha is taken.
void Paint(RasterIBitmap& b)
{
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            RasterRow(b, y)[x] = RasterRGBA(x * 7, y * 5, x ^ y, (x * 13 + y * 3) & 0xFF);
}

void BlitBench(benchmark::State& state, int w, int h, float alpha, int mode)
{
    RasterSysBitmap dest(kEditorW, kEditorH);
    RasterMemBitmap source(w, h, 4);
    Paint(dest);
    Paint(source);
    for (auto _ : state)
    {
        RasterBlit(&dest, &source, 10, 10, 0, 0, w, h, alpha, mode);
        benchmark::DoNotOptimize(dest.Bits());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_BackgroundCopy(benchmark::State& s)
{
    BlitBench(s, kEditorW, kEditorH, 1.0f, 0);
}
void BM_BackgroundWeighted(benchmark::State& s)
{
    BlitBench(s, kEditorW, kEditorH, 0.7f, 0);
}
void BM_KnobFrameWithAlpha(benchmark::State& s)
{
    BlitBench(s, kKnob, kKnob, 1.0f, kRasterUseSourceAlpha);
}
void BM_KnobFrameWithAlphaGrayed(benchmark::State& s)
{
    BlitBench(s, kKnob, kKnob, 0.5f, kRasterUseSourceAlpha);
}
void BM_FullAreaWithAlpha(benchmark::State& s)
{
    BlitBench(s, kEditorW, kEditorH, 1.0f, kRasterUseSourceAlpha);
}
BENCHMARK(BM_BackgroundCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackgroundWeighted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KnobFrameWithAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KnobFrameWithAlphaGrayed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullAreaWithAlpha)->Unit(benchmark::kMicrosecond);

// The size of a knob strip of 180 frames.
void BM_DecodeKnobStripPng(benchmark::State& state)
{
    RasterMemBitmap strip(kKnob, kKnob * 180, 4);
    Paint(strip);
    char path[] = "/tmp/bench-raster-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    RasterWritePng(path, strip);
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    std::remove(path);
    for (auto _ : state)
    {
        RasterIBitmap* b = RasterLoadPngFromMemory(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(b);
        delete b;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes.size()));
}
BENCHMARK(BM_DecodeKnobStripPng)->Unit(benchmark::kMicrosecond);

RasterCachedFont* ValueFont()
{
    static RasterCachedFont* font = [] {
        auto* f = new RasterCachedFont;
        f->SetFromPlatformFont(RasterGetPlatform()->CreateFont(10, 0, 0, 0, 400, false, false,
                                                               false, 0, 0, 0, 0, 0, "Monaco"),
                               0x600);
        f->SetTextColor(RasterRGBA(230, 230, 230, 255));
        return f;
    }();
    return font;
}

// A value field's text, glyphs already cached: what each knob's redraw pays for its label.
void BM_DrawValueText(benchmark::State& state)
{
    RasterSysBitmap dest(kEditorW, kEditorH);
    RasterCachedFont* font = ValueFont();
    for (auto _ : state)
    {
        RasterRect r{100, 200, 160, 214};
        benchmark::DoNotOptimize(
            font->DrawText(&dest, "-12.5 dB", -1, &r, kRasterTextNoClip | kRasterTextHCenter));
    }
}
BENCHMARK(BM_DrawValueText)->Unit(benchmark::kMicrosecond);

// The first use of a font: rendering the glyphs of a value through the platform.
void BM_FirstRenderOfAFont(benchmark::State& state)
{
    RasterSysBitmap dest(kEditorW, kEditorH);
    for (auto _ : state)
    {
        RasterCachedFont font;
        font.SetFromPlatformFont(RasterGetPlatform()->CreateFont(10, 0, 0, 0, 400, false, false,
                                                                 false, 0, 0, 0, 0, 0, "Tahoma"),
                                 0x600);
        RasterRect r{100, 200, 160, 214};
        benchmark::DoNotOptimize(font.DrawText(&dest, "-12.5 dB", -1, &r, kRasterTextNoClip));
    }
}
BENCHMARK(BM_FirstRenderOfAFont)->Unit(benchmark::kMicrosecond);
} // namespace
