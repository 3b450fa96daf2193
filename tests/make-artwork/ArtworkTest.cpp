// SPDX-License-Identifier: MIT
// The editor's bitmaps as make-artwork draws them: sizes and frame counts the layout needs,
// transparency where controls lie over the panel, knobs whose pointer turns with the frame,
// readable text colours, panels under the controls, and byte-identical output on every run.

#include "../subra-render/TempDir.h"
#include "ArtworkLayout.h"
#include "RasterBlit.h"
#include "RasterPng.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace artwork;

namespace
{

// Runs make-artwork twice, into two temporary folders, once for the whole suite, then decodes the
// first run's PNGs into Image values and checks them against the editor's layout tables. An Image
// holds straight-alpha RGBA rows from top to bottom. The frames of a strip are stacked vertically,
// so frame f of height fh starts at row f * fh. ReadPng decodes with libpng's simplified API,
// Luminance and Contrast give the contrast ratios for the text checks, and PointerAngle finds the
// direction of a knob frame's pointer. The tests compare placement, transparency, colour, frame
// changes and the editor's own PNG loader and blitter against these images.
struct Image
{
    int width = 0, height = 0;
    bool rgba8 = false;          ///< 8-bit samples with colour and alpha in the file
    std::vector<uint8_t> pixels; ///< RGBA, straight alpha, rows top to bottom

    const uint8_t* At(int x, int y) const
    {
        // Byte offset of pixel (x, y). No bounds are checked, so callers must keep x and y inside
        // the image.
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }
};

Image ReadPng(const std::string& path)
{
    Image img;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return img;
    // rgba8 records the file's own format before format is overwritten: 8-bit, with alpha and
    // colour. libpng then converts whatever the file holds to 8-bit RGBA.
    img.rgba8 = (png.format & PNG_FORMAT_FLAG_LINEAR) == 0 &&
                (png.format & PNG_FORMAT_FLAG_ALPHA) && (png.format & PNG_FORMAT_FLAG_COLOR);
    png.format = PNG_FORMAT_RGBA;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.pixels.resize(PNG_IMAGE_SIZE(png));
    // A failed read, like a failed open, gives an empty Image of width 0.
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr))
        img = Image{};
    return img;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Relative luminance of an sRGB colour, for contrast ratios as accessibility guides use them.
double Luminance(const uint8_t* rgb)
{
    double l[3];
    for (int k = 0; k < 3; ++k)
    {
        double c = rgb[k] / 255.0;
        // sRGB is converted to linear light, then weighted with the Rec. 709 weights, which sum to
        // 1: white gives 1 and black gives 0.
        l[k] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

double Contrast(const uint8_t* a, const uint8_t* b)
{
    double la = Luminance(a), lb = Luminance(b);
    // The ratio runs from 1 for equal colours up to 21 for black on white: (1 + 0.05) / (0 +
    // 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The exact set the program must write; the first test also requires that no other file appears.
const char* const kFiles[] = {"background.png",  "blue-knob.png", "blue-knob-small.png",
                              "blue-knob-4.png", "textfield.png", "checkbox.png",
                              "logo-anim.png",   "plugname.png",  "help-button.png"};

class ArtworkTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Two runs into separate folders let the first test compare bytes; only the first run is
        // decoded.
        sFirst = new TempDir;
        sSecond = new TempDir;
        for (TempDir* dir : {sFirst, sSecond})
        {
            std::string command = std::string("'") + MAKE_ARTWORK + "' '" + dir->Path() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        sImages = new std::map<std::string, Image>;
        for (const char* f : kFiles)
            (*sImages)[f] = ReadPng(sFirst->File(f));
    }
    static void TearDownTestSuite()
    {
        delete sFirst;
        delete sSecond;
        delete sImages;
    }
    // operator[] adds an empty Image for an unknown name, so a missing file shows up as width 0
    // rather than a crash.
    static const Image& Get(const std::string& name) { return (*sImages)[name]; }

    static TempDir* sFirst;
    static TempDir* sSecond;
    static std::map<std::string, Image>* sImages;
};

TempDir* ArtworkTest::sFirst = nullptr;
TempDir* ArtworkTest::sSecond = nullptr;
std::map<std::string, Image>* ArtworkTest::sImages = nullptr;

TEST_F(ArtworkTest, WritesExactlyTheNineBitmapsAndTheSameBytesEveryRun)
{
    std::vector<std::string> names = sFirst->List();
    EXPECT_EQ(names.size(), std::size(kFiles));
    for (const char* f : kFiles)
    {
        std::string a = ReadBytes(sFirst->File(f)), b = ReadBytes(sSecond->File(f));
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == b) << f << " differs between two runs";
    }
}

TEST_F(ArtworkTest, EveryBitmapIsEightBitRgbaWithWholeFramesOfTheSizeTheLayoutUses)
{
    struct Case
    {
        const char* file;
        int frames;
        int frameWidth, frameHeight; ///< 0: any
    };
    const Case cases[] = {
        {"background.png", 1, 454, 375},    {"blue-knob.png", 180, 0, 0},
        {"blue-knob-small.png", 180, 0, 0}, {"blue-knob-4.png", 4, 0, 0},
        {"textfield.png", 1, 0, 15},        {"checkbox.png", 2, 0, 0},
        {"logo-anim.png", 31, 0, 0},        {"plugname.png", 1, 0, 0},
        {"help-button.png", 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const Image& img = Get(c.file);
        ASSERT_GT(img.width, 0);
        EXPECT_TRUE(img.rgba8);
        // A height that is not a whole number of frames stops this case before the frame sizes are
        // compared.
        ASSERT_EQ(img.height % c.frames, 0);
        int frameHeight = img.height / c.frames;
        if (c.frameWidth)
        {
            EXPECT_EQ(img.width, c.frameWidth);
        }
        if (c.frameHeight)
        {
            EXPECT_EQ(frameHeight, c.frameHeight);
        }
    }
    // Knob frames are square with an even height, so the value-field bitmap
    // (top y + 2 * (kh / 2) + 15 - 1) starts on the value text's row (top y + kh + 14).
    for (const char* knob : {"blue-knob.png", "blue-knob-small.png", "blue-knob-4.png"})
    {
        const Image& img = Get(knob);
        int frames = std::string(knob) == "blue-knob-4.png" ? 4 : 180;
        EXPECT_EQ(img.height / frames, img.width) << knob;
        EXPECT_EQ(img.width % 2, 0) << knob;
    }
    EXPECT_EQ(Get("checkbox.png").height / 2, Get("checkbox.png").width);
}

TEST_F(ArtworkTest, ControlsFitTheEditorWithoutCoveringEachOther)
{
    // Rectangles as the editor's layout computes them from the bitmaps' sizes.
    std::vector<std::pair<std::string, Rect>> rects;
    const Image& field = Get("textfield.png");
    // Same arithmetic as the editor: the field is centred under the knob and starts field.height -
    // 1 below the knob's height rounded down to even. E.g. a knob at y 100 with 48-pixel frames
    // and a 15-pixel field gives a field from y 162 to 177.
    for (const KnobPlacement& k : kKnobs)
    {
        const Image& strip = Get(k.file);
        // Order knobs use a 4-frame strip; all others have 180 frames.
        int frames = k.kind == KnobKind::Order ? 4 : 180;
        int kh = strip.height / frames;
        rects.push_back({std::string(k.title) + " knob", {k.x, k.y, k.x + strip.width, k.y + kh}});
        int l = k.x + strip.width / 2 - field.width / 2;
        int t = k.y + 2 * (kh / 2) + field.height - 1;
        rects.push_back(
            {std::string(k.title) + " field", {l, t, l + field.width, t + field.height}});
    }
    const Image& box = Get("checkbox.png");
    for (const CheckPlacement& c : kCheckBoxes)
        rects.push_back({c.title, {c.x, c.y, c.x + box.width, c.y + box.height / 2}});
    const Image& logo = Get("logo-anim.png");
    int logoFrame = logo.height / 31;
    // The logo sits in the bottom-right corner, one pixel above the bottom edge; the name plate
    // and help button keep fixed offsets from the editor's edges.
    rects.push_back({"logo", {454 - logo.width, 375 - 1 - logoFrame, 454, 375 - 1}});
    const Image& plate = Get("plugname.png");
    rects.push_back({"name plate", {5, 375 - plate.height - 13, 5 + plate.width, 375 - 13}});
    const Image& help = Get("help-button.png");
    rects.push_back({"help", {454 - help.width - 44, 375 - help.height - 4, 454 - 44, 375 - 4}});
    // The version text hangs 12 pixels from (227, 360).
    rects.push_back({"version", {227 - 20, 360, 227 + 20, 372}});

    const Rect editor{0, 0, 454, 375};
    // Each pair is compared once, with j after i, and every rectangle must lie inside the 454 by
    // 375 editor.
    for (size_t i = 0; i < rects.size(); ++i)
    {
        EXPECT_TRUE(editor.Contains(rects[i].second)) << rects[i].first;
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].second.Meets(rects[j].second))
                << rects[i].first << " covers " << rects[j].first;
    }
}

/// Angle in degrees clockwise from twelve o'clock of the white pointer in one knob frame.
double PointerAngle(const Image& strip, int frame)
{
    const int s = strip.width;
    double sx = 0, sy = 0, n = 0;
    // Averages the positions of opaque near-white pixels relative to the frame centre; the square
    // of frame f starts at row f * width.
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
        {
            const uint8_t* p = strip.At(x, frame * s + y);
            if (p[3] > 200 && p[0] > 225 && p[1] > 225 && p[2] > 225)
            {
                sx += x + 0.5 - s / 2.0;
                sy += y + 0.5 - s / 2.0;
                n += 1;
            }
        }
    if (n == 0)
        return NAN;
    // With y growing downward, atan2(sx, -sy) gives 0 for a pointer straight up, 90 for one
    // pointing right and about -135 for the lower left. Results lie in (-180, 180].
    return std::atan2(sx, -sy) * 180.0 / 3.14159265358979323846;
}

TEST_F(ArtworkTest, KnobPointerTurnsClockwiseFromFirstToLastFrame)
{
    struct Case
    {
        const char* file;
        int frames;
    };
    for (const Case& c :
         {Case{"blue-knob.png", 180}, Case{"blue-knob-small.png", 180}, Case{"blue-knob-4.png", 4}})
    {
        SCOPED_TRACE(c.file);
        const Image& strip = Get(c.file);
        double first = PointerAngle(strip, 0), last = PointerAngle(strip, c.frames - 1);
        ASSERT_FALSE(std::isnan(first));
        ASSERT_FALSE(std::isnan(last));
        // Lowest value at the lower left, highest at the lower right, the middle straight up.
        EXPECT_LT(first, -120);
        EXPECT_GT(last, 120);
        // The middle frame is (frames - 1) / 2: frame 89 of 180 with about 4.7 degrees of slack,
        // or frame 1 of 4 with 103.
        EXPECT_NEAR(PointerAngle(strip, (c.frames - 1) / 2), 0, 300.0 / (c.frames - 1) + 3);
        double previous = first;
        for (int f = 1; f < c.frames; ++f)
        {
            double a = PointerAngle(strip, f);
            // Each frame may trail the one before by at most half a degree.
            EXPECT_GT(a, previous - 0.5) << "frame " << f;
            previous = a;
            // Neighbouring frames never look the same, so every value step shows.
            const uint8_t* p = strip.At(0, (f - 1) * strip.width);
            const uint8_t* q = strip.At(0, f * strip.width);
            EXPECT_NE(std::memcmp(p, q, static_cast<size_t>(strip.width) * strip.width * 4), 0)
                << "frame " << f;
        }
    }
}

TEST_F(ArtworkTest, ControlsAreTransparentAroundTheirShapeAndOpaqueInside)
{
    struct Case
    {
        const char* file;
        int frames;
        bool cornersClear;
    };
    const Case cases[] = {
        {"blue-knob.png", 180, true}, {"blue-knob-small.png", 180, true},
        {"blue-knob-4.png", 4, true}, {"checkbox.png", 2, true},
        {"logo-anim.png", 31, true},  {"help-button.png", 1, true},
        {"textfield.png", 1, true},   {"background.png", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const Image& img = Get(c.file);
        int fh = img.height / c.frames;
        for (int f = 0; f < c.frames; ++f)
        {
            int top = f * fh;
            const uint8_t* corners[] = {img.At(0, top), img.At(img.width - 1, top),
                                        img.At(0, top + fh - 1),
                                        img.At(img.width - 1, top + fh - 1)};
            // Rounded corners may leave a trace of antialiasing in the corner pixel.
            for (const uint8_t* p : corners)
            {
                // Overlay bitmaps need each frame's four corners nearly clear, while the
                // background's corners must be fully opaque; the centre pixel of every frame must
                // be opaque.
                if (c.cornersClear)
                    EXPECT_LE(p[3], 15) << "frame " << f;
                else
                    EXPECT_EQ(p[3], 255) << "frame " << f;
            }
            EXPECT_EQ(img.At(img.width / 2, top + fh / 2)[3], 255) << "frame " << f;
        }
    }
    const Image& bg = Get("background.png");
    // Alpha is every fourth byte, starting at index 3.
    for (size_t i = 3; i < bg.pixels.size(); i += 4)
        ASSERT_EQ(bg.pixels[i], 255) << "background pixel " << i / 4 << " not opaque";
}

TEST_F(ArtworkTest, TextColoursReadWellOnWhatLiesBehindThem)
{
    const uint8_t titleColour[3] = {110, 110, 110};
    const uint8_t valueColour[3] = {240, 240, 255};
    const Image& bg = Get("background.png");
    // Titles are centred over their widget; check a band around the centre of each.
    auto checkTitle = [&](const char* title, int x, int y, int width, int size) {
        const TitleSize& ts = kTitleSizes[size];
        // The band spans rows y - 15 * factor - fontSize up to y - 15 * factor and 40 columns
        // around the widget's centre. The title grey has a luminance of about 0.156, so it reaches
        // 4:1 only on a background of about 0.77 or more, or on one that is nearly black.
        int bottom = static_cast<int>(y - 15 * ts.factor);
        int top = static_cast<int>(y - 15 * ts.factor - ts.fontSize);
        for (int py = top; py < bottom; ++py)
            for (int px = x + width / 2 - 20; px < x + width / 2 + 20; ++px)
                ASSERT_GE(Contrast(titleColour, bg.At(px, py)), 4.0)
                    << title << " at " << px << "," << py;
    };
    for (const KnobPlacement& k : kKnobs)
        checkTitle(k.title, k.x, k.y, Get(k.file).width, k.titleSize);
    for (const CheckPlacement& c : kCheckBoxes)
        checkTitle(c.title, c.x, c.y, Get("checkbox.png").width, kCheckTitleSize);

    const Image& field = Get("textfield.png");
    // The inside of the field, leaving out 2 rows at top and bottom and 4 columns at each side,
    // must reach 7:1 against the value colour.
    for (int y = 2; y < field.height - 2; ++y)
        for (int x = 4; x < field.width - 4; ++x)
            ASSERT_GE(Contrast(valueColour, field.At(x, y)), 7.0) << x << "," << y;
}

TEST_F(ArtworkTest, BackgroundIsLightPanelUnderKnobsAndValueFieldsAndCheckBoxes)
{
    // The panel under the controls is light and even: no edge, caption or picture of the
    // background runs under a knob, a value field or a check box.
    const Image& bg = Get("background.png");
    auto checkArea = [&](const std::string& what, Rect r) {
        for (int y = r.t; y < r.b; ++y)
            for (int x = r.l; x < r.r; ++x)
            {
                const uint8_t* p = bg.At(x, y);
                // Every pixel must be light and stay within 8 red levels of the pixel at the left
                // edge of the area on the same row.
                ASSERT_GT(Luminance(p), 0.75) << what << " at " << x << "," << y;
                ASSERT_LT(std::abs(p[0] - bg.At(r.l, y)[0]), 8) << what << " at " << x << "," << y;
            }
    };
    const Image& field = Get("textfield.png");
    for (const KnobPlacement& k : kKnobs)
    {
        const Image& strip = Get(k.file);
        int s = strip.width;
        // Knob frames are square, as checked above, so the width also serves as the height.
        Rect knob{k.x, k.y, k.x + s, k.y + s};
        if (k.kind == KnobKind::Order)
            knob = knob.Grown(-s / 6); // the octave numbers sit in the knob's corners
        checkArea(std::string(k.title) + " knob", knob);
        int l = k.x + s / 2 - field.width / 2;
        int t = k.y + 2 * (s / 2) + field.height - 1;
        checkArea(std::string(k.title) + " field", {l, t, l + field.width, t + field.height});
    }
    const Image& box = Get("checkbox.png");
    for (const CheckPlacement& c : kCheckBoxes)
        checkArea(c.title, {c.x, c.y, c.x + box.width, c.y + box.height / 2});
}

TEST_F(ArtworkTest, CheckBoxAndLogoFramesDiffer)
{
    const Image& box = Get("checkbox.png");
    int s = box.width;
    double blueOff = 0, blueOn = 0;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
        {
            // Sums blue minus red over the off frame (rows 0 to s-1) and the on frame (rows s to
            // 2s-1). The on frame must lead by 20 * s, e.g. 400 for a 20-pixel box.
            blueOff += box.At(x, y)[2] - box.At(x, y)[0];
            blueOn += box.At(x, s + y)[2] - box.At(x, s + y)[0];
        }
    // The "on" frame carries a lit blue mark the "off" frame lacks.
    EXPECT_GT(blueOn, blueOff + 20.0 * s);

    const Image& logo = Get("logo-anim.png");
    int fh = logo.height / 31;
    size_t frameBytes = static_cast<size_t>(logo.width) * fh * 4;
    // Each of the 31 logo frames must differ from the one before it.
    for (int f = 1; f < 31; ++f)
        EXPECT_NE(std::memcmp(logo.At(0, (f - 1) * fh), logo.At(0, f * fh), frameBytes), 0)
            << "logo frame " << f;
}

TEST_F(ArtworkTest, EditorsPngLoaderReadsEveryBitmapAsWritten)
{
    for (const char* f : kFiles)
    {
        SCOPED_TRACE(f);
        std::unique_ptr<RasterIBitmap> bitmap(RasterLoadPng(sFirst->File(f).c_str()));
        ASSERT_NE(bitmap, nullptr);
        const Image& img = Get(f);
        ASSERT_EQ(bitmap->Width(), img.width);
        ASSERT_EQ(bitmap->Height(), img.height);
        for (int y = 0; y < img.height; ++y)
        {
            const RasterPixel* row = RasterRow(*bitmap, y);
            for (int x = 0; x < img.width; ++x)
            {
                const uint8_t* p = img.At(x, y);
                // Each pixel is compared with the straight RGBA that libpng decoded, so the loader
                // must keep colour and alpha unchanged.
                ASSERT_EQ(row[x], RasterRGBA(p[0], p[1], p[2], p[3])) << x << "," << y;
            }
        }
    }
}

TEST_F(ArtworkTest, KnobDrawnOverThePanelLeavesThePanelAroundItsRing)
{
    // As the editor paints: the background copied, then one knob frame copied with its alpha.
    std::unique_ptr<RasterIBitmap> paint(RasterLoadPng(sFirst->File("background.png").c_str()));
    std::unique_ptr<RasterIBitmap> knob(RasterLoadPng(sFirst->File("blue-knob.png").c_str()));
    ASSERT_NE(paint, nullptr);
    ASSERT_NE(knob, nullptr);
    const Image& bg = Get("background.png");
    const KnobPlacement& k = kKnobs[2];
    const int s = knob->Width();
    const int frame = 90;
    // Copies frame 90, starting at row 90 * s of the strip, onto the third knob's place on the
    // background, using the knob's alpha.
    RasterBlit(paint.get(), knob.get(), k.x, k.y, 0, frame * s, s, s, 1.0f, kRasterUseSourceAlpha);

    auto painted = [&](int x, int y) { return RasterRow(*paint, k.y + y)[k.x + x]; };
    auto panel = [&](int x, int y) {
        const uint8_t* p = bg.At(k.x + x, k.y + y);
        return RasterRGBA(p[0], p[1], p[2], p[3]);
    };
    // The four corners of the knob square must show the panel unchanged; the cap is sampled s / 5
    // below the centre.
    for (int corner : {0, s - 1})
    {
        EXPECT_EQ(painted(0, corner), panel(0, corner));
        EXPECT_EQ(painted(s - 1, corner), panel(s - 1, corner));
    }
    // The cap in the middle is blue and opaque.
    RasterPixel centre = painted(s / 2, s / 2 + s / 5);
    EXPECT_EQ(RasterAlpha(centre), 255);
    EXPECT_GT(RasterBlue(centre), RasterRed(centre) + 60);
}

TEST(ArtworkProgramTest, RefusesAMissingFolderAndABadCommandLine)
{
    struct Case
    {
        std::string args;
        int status;
    };
    // Usage errors (no folder, -h, two arguments) must exit with status 2, and a missing folder
    // with 1; stderr is discarded.
    const Case cases[] = {{"", 2}, {"-h", 2}, {"a b", 2}, {"/nonexistent/folder", 1}};
    for (const Case& c : cases)
    {
        std::string command = std::string("'") + MAKE_ARTWORK + "' " + c.args + " 2>/dev/null";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    }
}

} // namespace
