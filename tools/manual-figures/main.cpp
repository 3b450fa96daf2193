// SPDX-License-Identifier: MIT
// subra-figures: the pictures of the manual.
//   subra-figures note OUT.wav                  a bass note to process
//   subra-figures spectrum DRY WET OUT.pdf      their spectra, one over the other
//   subra-figures picture IN.png WIDTH OUT.pdf  a screen picture as a PDF WIDTH points wide

#include "Figures.h"
#include "Spectrum.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace figures;

namespace
{

constexpr int kNoteRate = 44100;
constexpr double kNoteSeconds = 3.0;
constexpr double kNoteHz = 55.0; // A1, the open A string of a bass guitar
constexpr double kPlotTopHz = 800;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "subra-figures: %s\n", message.c_str());
    return 1;
}

bool ReadMono(const char* path, std::vector<float>& mono, int& rate)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path, SFM_READ, &info);
    if (!f)
        return false;
    std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    mono.assign(static_cast<size_t>(got), 0.0f);
    for (size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < info.channels; ++c)
            mono[i] += frames[i * info.channels + c] / info.channels;
    rate = info.samplerate;
    return true;
}

int WriteNote(const char* path)
{
    std::vector<float> note = BassNote(kNoteRate, kNoteSeconds, kNoteHz);
    SF_INFO info{};
    info.samplerate = kNoteRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path, SFM_WRITE, &info);
    if (!f)
        return Fail(std::string("cannot write ") + path);
    sf_command(f, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    sf_count_t written = sf_writef_float(f, note.data(), static_cast<sf_count_t>(note.size()));
    if (sf_close(f) != 0 || written != static_cast<sf_count_t>(note.size()))
        return Fail(std::string("cannot write ") + path);
    return 0;
}

int Run(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    std::string error;
    if (command == "note" && argc == 3)
        return WriteNote(argv[2]);
    if (command == "spectrum" && argc == 5)
    {
        std::vector<float> dry, wet;
        int dryRate = 0, wetRate = 0;
        if (!ReadMono(argv[2], dry, dryRate))
            return Fail(std::string("cannot read ") + argv[2]);
        if (!ReadMono(argv[3], wet, wetRate))
            return Fail(std::string("cannot read ") + argv[3]);
        if (!PlotSpectra(AverageSpectrum(dry, dryRate, kPlotTopHz),
                         AverageSpectrum(wet, wetRate, kPlotTopHz), argv[4], error))
            return Fail(error);
        return 0;
    }
    if (command == "picture" && argc == 5)
    {
        double width = std::atof(argv[3]);
        if (width <= 0)
            return Fail("the width must be a positive number of points");
        return PngToPdf(argv[2], argv[4], width, error) ? 0 : Fail(error);
    }
    std::fprintf(stderr, "usage: subra-figures note OUT.wav\n"
                         "       subra-figures spectrum DRY WET OUT.pdf\n"
                         "       subra-figures picture IN.png WIDTH OUT.pdf\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int status = Run(argc, argv);
    // Hand back the font caches, so that the leak checker of sanitizer builds sees none.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
