// SPDX-License-Identifier: MIT
// subra-editor run as a user runs it, with the component bundle's artwork: mouse and key
// events change the parameters by the editor's arithmetic, adaptive mode grays the phantom
// frequency knob, every value field shows its parameter, and errors end the run cleanly.
#include "RasterIBitmap.h"
#include "RasterPng.h"
#include "RunProgram.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace
{

// Program and bundle paths come from preprocessor definitions supplied by the build.
const std::string kProgram = SUBRA_EDITOR_PROGRAM;
const std::string kBundle = SUBRA_EDITOR_BUNDLE;

/// A knob of the layout: its parameter, top-left corner and artwork.
struct KnobPlace
{
    const char* param;
    int x;
    int y;
    const char* file;
    int frames;
};
// frames is the number of frames stacked vertically in each knob's bitmap; the four-step SubOrder
// knob has 4.
const KnobPlace kKnobs[] = {{"Threshold", 40, 88, "blue-knob-small.png", 180},
                            {"PhantomFreq", 122, 72, "blue-knob.png", 180},
                            {"PhantomMix", 256, 72, "blue-knob.png", 180},
                            {"OutGain", 376, 251, "blue-knob-small.png", 180},
                            {"SubOrder", 122, 234, "blue-knob-4.png", 4},
                            {"SubMix", 256, 234, "blue-knob.png", 180}};
// Throws for a name not in kKnobs, so a misspelt parameter fails the test instead of yielding a
// wrong box.
const KnobPlace& Knob(const std::string& param)
{
    for (const KnobPlace& k : kKnobs)
        if (param == k.param)
            return k;
    throw std::runtime_error("no knob for " + param);
}
// Both check boxes share this left edge; the two Y constants are their top edges.
constexpr int kCheckBoxX = 386;
constexpr int kMonoOutY = 186;
constexpr int kAdaptiveY = 100;
/// What the editor draws for artwork it cannot load.
constexpr int kPlaceholderSize = 40;

struct Box
{
    int l, t, r, b;
};

/// Width and frame height of a bitmap of the bundle, as the editor sizes its control.
Box ArtSize(const std::string& file, int frames)
{
    // Artwork is read from the bundle's Contents/Resources folder.
    std::unique_ptr<RasterIBitmap> bmp(
        RasterLoadPng((kBundle + "/Contents/Resources/" + file).c_str()));
    // Missing or unreadable artwork gives the placeholder square the editor draws in its place.
    if (!bmp)
        return {0, 0, kPlaceholderSize, kPlaceholderSize};
    // Only r and b carry the size. For example, a strip 7200 pixels tall holding 180 frames gives
    // a control 40 pixels tall.
    return {0, 0, bmp->Width(), bmp->Height() / frames};
}

Box KnobBox(const KnobPlace& k)
{
    const Box s = ArtSize(k.file, k.frames);
    // Moves the art size to the knob's corner; like every Box here, it is half-open, covering x
    // from l up to r - 1.
    return {k.x, k.y, k.x + s.r, k.y + s.b};
}

/// The value field under a knob.
Box FieldBox(const KnobPlace& k)
{
    const Box knob = KnobBox(k);
    const Box field = ArtSize("textfield.png", 1);
    // Centres the field under the knob. A knob 60 wide at x 122 with a field 50 wide gives left =
    // 122 + 30 - 25 = 127. The field spans the 14 rows starting 14 below the knob.
    const int left = k.x + (knob.r - knob.l) / 2 - field.r / 2;
    return {left, knob.b + 14, left + field.r, knob.b + 28};
}

// Formats a point as X,Y, the form --click and --hover take and --drag starts with.
std::string At(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

/// NAME=VALUE lines of --print-state.
std::map<std::string, double> ParseState(const std::string& text)
{
    std::map<std::string, double> values;
    std::istringstream in(text);
    std::string line;
    // Lines without '=' are skipped, a value that is not a number parses as 0, and a repeated name
    // keeps its last value.
    while (std::getline(in, line))
    {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::strtod(line.c_str() + eq + 1, nullptr);
    }
    return values;
}

class SubraEditorProgram : public ::testing::Test
{
protected:
    ProgramResult Run(std::vector<std::string> args)
    {
        // Each run is given the fixture's temporary directory, shared by all runs within one test.
        return RunProgram(kProgram, args, dir.Path());
    }

    /// Runs with --print-state and returns the parameters, expecting success.
    std::map<std::string, double> State(std::vector<std::string> args)
    {
        // Appended after the other options, so the printed state is the one left after all
        // actions.
        args.push_back("--print-state");
        const ProgramResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return ParseState(r.out);
    }

    std::unique_ptr<RasterIBitmap> Snapshot(const std::string& name, std::vector<std::string> args)
    {
        const std::string path = dir.File(name);
        // Prepended, leaving the caller's arguments in their order.
        args.insert(args.begin(), {"--snapshot", path});
        const ProgramResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Null when the PNG cannot be loaded, so callers check it before use.
        return std::unique_ptr<RasterIBitmap>(RasterLoadPng(path.c_str()));
    }

    /// Pixels inside the box that differ between two pictures, and those outside it.
    static std::pair<int, int> Differences(const RasterIBitmap& a, const RasterIBitmap& b,
                                           const Box& box)
    {
        int inside = 0, outside = 0;
        // Walks the size of a, so b must be at least as large.
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (RasterRow(a, y)[x] != RasterRow(b, y)[x])
                    ++((x >= box.l && x < box.r && y >= box.t && y < box.b) ? inside : outside);
        return {inside, outside};
    }

    TempDir dir;
};

TEST_F(SubraEditorProgram, DraggingPhantMixUpRaisesItByDistanceOverFourKnobHeights)
{
    const KnobPlace& mix = Knob("PhantomMix");
    const Box knob = KnobBox(mix);
    const int height = knob.b - knob.t;
    for (int dy : {-10, -25, 15})
    {
        // Drag arguments are the start X,Y then DX,DY; starting 5 pixels inside the corner lands
        // on the knob.
        const auto state = State({"--drag", At(mix.x + 5, mix.y + 5) + ",0," + std::to_string(dy)});
        // Upward movement is a negative dy and raises the value, by 100 units per four knob
        // heights from the default 50. With a 60-pixel knob, dy -24 gives 50 - 100 * (-24) / 60 /
        // 4 = 60.
        EXPECT_NEAR(state.at("PhantomMix"), 50.0 - 100.0 * dy / height / 4.0, 1e-6) << dy;
        // Phantom frequency stays at its default of 20, so the drag changed only the knob under
        // it.
        EXPECT_DOUBLE_EQ(state.at("PhantomFreq"), 20.0);
    }
}

TEST_F(SubraEditorProgram, ClicksOnACheckBoxFlipIt)
{
    struct Case
    {
        int y;
        int clicks;
        const char* param;
        double expected;
    };
    // A second click returns MonoOut to 0.
    for (const Case& c : {Case{kMonoOutY, 1, "MonoOut", 1.0}, Case{kMonoOutY, 2, "MonoOut", 0.0},
                          Case{kAdaptiveY, 1, "AdaptivePhant", 1.0}})
    {
        std::vector<std::string> args;
        for (int i = 0; i < c.clicks; ++i)
            args.insert(args.end(), {"--click", At(kCheckBoxX + 4, c.y + 4)});
        const auto state = State(args);
        EXPECT_DOUBLE_EQ(state.at(c.param), c.expected) << c.param << " " << c.clicks;
    }
}

TEST_F(SubraEditorProgram, TypingIntoAValueFieldSetsTheParameter)
{
    struct Case
    {
        const char* param;
        const char* typed;
        double expected;
    };
    // OutGain typed as 99 ends at 12, while the other values are kept exactly as typed.
    for (const Case& c : {Case{"PhantomMix", "70", 70.0}, Case{"Threshold", "-42.5", -42.5},
                          Case{"OutGain", "99", 12.0}, Case{"SubMix", "12.3", 12.3}})
    {
        const Box field = FieldBox(Knob(c.param));
        // Clicking the field's centre opens its entry, and the text is then typed into it.
        const auto state = State(
            {"--click", At((field.l + field.r) / 2, (field.t + field.b) / 2), "--type", c.typed});
        EXPECT_NEAR(state.at(c.param), c.expected, 1e-9) << c.param;
    }
}

TEST_F(SubraEditorProgram, SubOctaveFieldOpensNoEntry)
{
    const Box field = FieldBox(Knob("SubOrder"));
    // Clicking the SubOrder field opens no entry, so --type fails with status 1.
    const ProgramResult r =
        Run({"--print-state", "--click", At((field.l + field.r) / 2, (field.t + field.b) / 2),
             "--type", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no value field is open"), std::string::npos) << r.err;
}

TEST_F(SubraEditorProgram, AdaptiveModeGraysThePhantomFrequencyKnob)
{
    const auto normal = Snapshot("normal.png", {});
    const auto adaptive = Snapshot("adaptive.png", {"--set", "AdaptivePhant=1"});
    ASSERT_TRUE(normal && adaptive);
    const KnobPlace& freq = Knob("PhantomFreq");
    const Box knob = KnobBox(freq);
    // A 60-pixel square from the adaptive check box's corner, the only other place allowed to
    // change.
    const Box boxOn = {kCheckBoxX, kAdaptiveY, kCheckBoxX + 60, kAdaptiveY + 60};
    auto [inKnob, elsewhere] = Differences(*normal, *adaptive, knob);
    // More than a tenth of the knob's pixels must change for the graying to count.
    EXPECT_GT(inKnob, (knob.r - knob.l) * (knob.b - knob.t) / 10) << "the knob fades";
    // Besides the knob only the check box may change.
    auto [inBox, beyond] = Differences(*normal, *adaptive, boxOn);
    // elsewhere counts changes outside the knob and inBox counts those inside the box. With the
    // two regions apart, both equalities hold only if every changed pixel lies in one of them.
    EXPECT_EQ(elsewhere, inBox);
    EXPECT_EQ(beyond, inKnob);

    const std::string drag = At(freq.x + 5, freq.y + 5) + ",0,-30";
    // In adaptive mode an upward drag leaves the frequency at 20, whether the mode comes from
    // --set or from clicking the box first. The last check shows the same drag raises it
    // otherwise.
    EXPECT_DOUBLE_EQ(State({"--set", "AdaptivePhant=1", "--drag", drag}).at("PhantomFreq"), 20.0);
    EXPECT_DOUBLE_EQ(
        State({"--click", At(kCheckBoxX + 4, kAdaptiveY + 4), "--drag", drag}).at("PhantomFreq"),
        20.0)
        << "switched on by a click, too";
    EXPECT_GT(State({"--drag", drag}).at("PhantomFreq"), 20.0);
}

TEST_F(SubraEditorProgram, EveryValueFieldShowsItsOwnParameter)
{
    const auto reference = Snapshot("default.png", {});
    ASSERT_TRUE(reference);
    // Each value differs from its parameter's default, so its field redraws and its knob may too.
    const std::map<std::string, const char*> changes = {
        {"Threshold", "-42"}, {"PhantomFreq", "321"}, {"PhantomMix", "7.5"},
        {"OutGain", "-3.3"},  {"SubOrder", "3.5"},    {"SubMix", "66"}};
    for (const auto& [param, value] : changes)
    {
        const auto changed = Snapshot(param + ".png", {"--set", param + "=" + value});
        ASSERT_TRUE(changed) << param;
        const Box field = FieldBox(Knob(param));
        const Box knob = KnobBox(Knob(param));
        // The field's own pixels change; beyond it only the knob above may.
        const auto [inField, outsideField] = Differences(*reference, *changed, field);
        const auto [inKnob, outsideKnob] = Differences(*reference, *changed, knob);
        // More than 10 changed pixels in the field show that the field displays the new value.
        EXPECT_GT(inField, 10) << param;
        // As with the knob test, these two equalities together confine every changed pixel to the
        // field or the knob above it.
        EXPECT_EQ(outsideField, inKnob) << param;
        EXPECT_EQ(outsideKnob, inField) << param;
    }
}

TEST_F(SubraEditorProgram, SameArgumentsGiveTheSamePicture)
{
    const auto a = Snapshot("a.png", {"--hover", "130,80"});
    const auto b = Snapshot("b.png", {"--hover", "130,80"});
    ASSERT_TRUE(a && b);
    // An empty box counts every difference as outside, so (0, 0) means the pictures are identical.
    EXPECT_EQ(Differences(*a, *b, {0, 0, 0, 0}), std::make_pair(0, 0));
    EXPECT_EQ(a->Width(), 454);
    EXPECT_EQ(a->Height(), 375);
}

TEST_F(SubraEditorProgram, DefaultEditorMatchesTheReviewedPicture)
{
    // A change of the look, meant or not, shows here first. Each component may differ by a
    // little (glyph rasterizers of other versions round differently); only a few pixels may
    // differ by more. A new reference is made with
    //   subra-editor --snapshot tests/subra-editor/reference/editor-default.png
    // and looked at before it is committed.
    constexpr int kComponentTolerance = 24;
    constexpr int kPixelsAllowedBeyond = 150; // of 454 x 375
    std::unique_ptr<RasterIBitmap> reference(RasterLoadPng(SUBRA_EDITOR_REFERENCE));
    ASSERT_TRUE(reference) << SUBRA_EDITOR_REFERENCE;
    const auto fresh = Snapshot("fresh.png", {});
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->Width(), reference->Width());
    ASSERT_EQ(fresh->Height(), reference->Height());
    int beyond = 0;
    // Starts inverted so the first differing pixel sets all four edges; it stays inverted when
    // none differ.
    Box where{fresh->Width(), fresh->Height(), 0, 0};
    for (int y = 0; y < fresh->Height(); ++y)
        for (int x = 0; x < fresh->Width(); ++x)
        {
            const RasterPixel a = RasterRow(*fresh, y)[x], b = RasterRow(*reference, y)[x];
            // The largest difference over red, green, blue and alpha of the two pixels.
            const int worst = std::max({std::abs(RasterRed(a) - RasterRed(b)),
                                        std::abs(RasterGreen(a) - RasterGreen(b)),
                                        std::abs(RasterBlue(a) - RasterBlue(b)),
                                        std::abs(RasterAlpha(a) - RasterAlpha(b))});
            if (worst <= kComponentTolerance)
                continue;
            ++beyond;
            where = {std::min(where.l, x), std::min(where.t, y), std::max(where.r, x + 1),
                     std::max(where.b, y + 1)};
        }
    // The message gives the bounding box of the pixels beyond tolerance, to show where the look
    // changed.
    EXPECT_LE(beyond, kPixelsAllowedBeyond)
        << "pixels differ from the reference within (" << where.l << ", " << where.t << ", "
        << where.r << ", " << where.b << ")";
}

TEST_F(SubraEditorProgram, MissingArtworkIsReportedAndDrawnAsPlaceholders)
{
    // A bundle whose resources folder holds only a text file, so no artwork can be found.
    const std::string bundle = dir.File("Empty.component");
    const std::string resources = bundle + "/Contents/Resources";
    // Created through the shell, with quotes so the temporary path may contain spaces.
    ASSERT_EQ(std::system(("mkdir -p '" + resources + "'").c_str()), 0);
    std::ofstream(resources + "/dummy.txt") << "marker\n";
    const ProgramResult r =
        Run({"--bundle", bundle, "--snapshot", dir.File("bare.png"), "--print-state"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("missing artwork 'resources/img/background.png'"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("'resources/img/help-button.png'"), std::string::npos);
    // find equals rfind only when the name occurs at most once, so a repeated warning fails here.
    EXPECT_EQ(r.err.find("'resources/img/checkbox.png'"),
              r.err.rfind("'resources/img/checkbox.png'"))
        << "each file is named once";
    std::unique_ptr<RasterIBitmap> picture(RasterLoadPng(dir.File("bare.png").c_str()));
    ASSERT_TRUE(picture);
    // The run still completes and reports the default value of 50.
    EXPECT_EQ(ParseState(r.out).at("PhantomMix"), 50.0);
}

TEST_F(SubraEditorProgram, ErrorsAreOneLineWithTheirExitStatus)
{
    // A state file too short to hold all the values, for the bytes error below.
    std::ofstream(dir.File("short.state")) << "too short";
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Status 2 is expected for malformed arguments and 1 for failures while running; each case
    // names only a fragment of its message.
    const Case cases[] = {
        {{"--parent", "0x"}, 2, "not an X window id"},
        {{"--print-state", "--save-state", dir.File("s.state")}, 2, "belong to the window"},
        {{"--print-state", "--frobnicate"}, 2, "unknown option"},
        {{"--print-state", "--click", "10"}, 2, "--click expects X,Y"},
        {{"--print-state", "--click", "10,x"}, 2, "not a list of whole numbers"},
        {{"--print-state", "--click", "454,0"}, 2, "outside"},
        {{"--print-state", "--drag", "10,10,0,9999999"}, 2, "a drag of more than"},
        {{"--print-state", "--set", "Nope=1"}, 2, "Nope"},
        {{"--print-state", "--set", "PhantomMix=101"}, 2, "PhantomMix"},
        {{"--print-state", "--snapshot"}, 2, "needs a value"},
        {{"--print-state", "--type", "5"}, 1, "no value field is open"},
        {{"--print-state", "--state", dir.File("none.state")}, 1, "cannot read state file"},
        {{"--print-state", "--state", dir.File("short.state")}, 1, "bytes"},
        {{"--print-state", "--bundle", dir.File("nowhere")}, 1, "not a component bundle"},
        {{"--snapshot", dir.File("no/such/folder/x.png")}, 1, "cannot write"},
    };
    for (const Case& c : cases)
    {
        const ProgramResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.says;
        // Warnings about missing artwork may come first; the error is one line of its own.
        std::vector<std::string> errors;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("subra-editor: warning: ", 0) != 0)
                errors.push_back(line);
        ASSERT_EQ(errors.size(), 1u) << r.err;
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(errors[0].rfind("subra-editor: ", 0), 0u) << r.err;
        // Nothing reaches standard output, even when --print-state was asked for.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(SubraEditorProgram, StateFileIsAppliedBeforeSettings)
{
    // 64 bytes: the eight values as little-endian doubles.
    const double values[8] = {-80, 45, 60, 2.5, 10, -2, 1, 0};
    std::ofstream out(dir.File("saved.state"), std::ios::binary);
    // The file receives the array's bytes as the host stores its doubles.
    out.write(reinterpret_cast<const char*>(values), sizeof values);
    out.close();
    // SubMix comes from --set rather than from the file, which shows the file is applied first.
    const auto state = State({"--state", dir.File("saved.state"), "--set", "SubMix=20"});
    EXPECT_DOUBLE_EQ(state.at("Threshold"), -80.0);
    EXPECT_DOUBLE_EQ(state.at("PhantomFreq"), 45.0);
    EXPECT_DOUBLE_EQ(state.at("SubMix"), 20.0);
    EXPECT_DOUBLE_EQ(state.at("MonoOut"), 1.0);
}

TEST_F(SubraEditorProgram, HelpAndVersion)
{
    const ProgramResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--snapshot"), std::string::npos);
    const ProgramResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The exact text, trailing newline included.
    EXPECT_EQ(version.out, "subra-editor 5.0.8\n");
}

} // namespace
