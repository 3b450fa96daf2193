// SPDX-License-Identifier: MIT
// Both host tools, subra-render and subra-auval, given a component bundle that cannot be
// loaded: each says why, in one line, and neither crashes. The bundles are copies of the
// built component with one thing broken.
#include "ProgramTestUtil.h"

#include <gtest/gtest.h>

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

using namespace subra_render_test;

// Paths of the auval host and of the built component are given by the build as macros; each case
// breaks a copy of the component, never the built one, so every case starts from a working bundle.
const std::string kAuval = SUBRA_AUVAL_PROGRAM;
const std::string kBundle = SUBRA_RENDER_BUNDLE;
// This is relative to the bundle root and is appended to a bundle path, so it starts with a slash.
const std::string kExecutable = "/Contents/MacOS/ZT Subra";

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream is opened with trunc, so any earlier content is replaced and a missing
    // file is created; it closes at the end of the statement, so the bytes are on disk before
    // either tool runs.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

/// Replaces every `from` in the bundle's Info.plist by `to`.
void EditPlist(const std::string& bundle, const std::string& from, const std::string& to)
{
    const std::string path = bundle + "/Contents/Info.plist";
    std::string text = FileBytes(path);
    // Each search resumes at at + to.size(), just past the inserted text, so a replacement that
    // contains `from` is not matched again; if `from` never occurs, the file is written back
    // unchanged.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    WriteFile(path, text);
}

// Overwrites the single byte at offset `at`; opening for both input and output does not truncate,
// so every other byte and the file's length stay as they were.
void PatchByte(const std::string& path, long at, char value)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.put(value);
}

/// Where the last loadable segment of the shared object ends: cutting the file shorter than
/// that cuts into what the loader maps (debug sections may follow it).
uintmax_t LoadedBytes(const std::string& path)
{
    // The whole file is read, and the ELF header and each program header are copied out with
    // memcpy rather than read in place from the string's buffer; ElfW picks the structs of the
    // host's own word size.
    const std::string bytes = FileBytes(path);
    ElfW(Ehdr) header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    uintmax_t end = 0;
    // Program header i lies at e_phoff + i * sizeof segment, for the e_phnum headers the file
    // declares.
    for (unsigned i = 0; i < header.e_phnum; ++i)
    {
        ElfW(Phdr) segment{};
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        // Only PT_LOAD segments count, and the result is the largest p_offset + p_filesz whatever
        // their order: segments ending at 0x1000 and 0x5200 give 0x5200.
        if (segment.p_type == PT_LOAD)
            end = std::max<uintmax_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

// One way to break a bundle: a label for the test's output, a function applied to the fresh copy,
// and the text both tools must print.
struct BundleCase
{
    const char* name;
    void (*breakIt)(const std::string& bundle);
    const char* cause; // what the message must say, "@" standing for the bundle
};

// Lets gtest print a case in its messages by its name instead of by the bytes of the struct.
void PrintTo(const BundleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case gets the fixture's fresh directory and its own copy at b.component, so no case can see
// what another one broke.
class BrokenBundle : public SubraRenderProgram, public testing::WithParamInterface<BundleCase>
{
protected:
    void SetUp() override
    {
        bundle = F("b.component");
        // The copy takes the whole tree and must exist before breakIt runs, since most cases edit
        // or delete a file inside it.
        std::filesystem::copy(kBundle, bundle, std::filesystem::copy_options::recursive);
        GetParam().breakIt(bundle);
    }

    std::string bundle;
};

TEST_P(BrokenBundle, BothToolsSayWhyAndDoNotCrash)
{
    // A tenth of a second of mono input at 44100 Hz, so that a failure can only come from the
    // bundle, not from a missing input.
    WriteMusic(F("in.wav"), 1, 44100, 0.1);
    std::string cause = GetParam().cause;
    // Each '@' becomes this test's bundle path, so "cannot open the bundle folder @: ..." names
    // the very copy that was broken.
    for (size_t at = cause.find('@'); at != std::string::npos; at = cause.find('@', at + 1))
        cause.replace(at, 1, bundle);

    const ProgramResult render = Run({"--bundle", bundle, F("in.wav"), F("out.wav")});
    EXPECT_EQ(render.status, 1);
    const std::string head = "subra-render: cannot load the plugin from '" + bundle + "': ";
    // rfind(head, 0) tries only position 0, so it returns 0 exactly when the error starts with
    // head.
    EXPECT_EQ(render.err.rfind(head, 0), 0u) << render.err;
    EXPECT_NE(render.err.find(cause), std::string::npos) << render.err;
    // The first newline being the last character means the message is one line ending in a
    // newline.
    EXPECT_EQ(render.err.find('\n'), render.err.size() - 1) << "one line: " << render.err;
    // A failed load must leave no output file behind.
    EXPECT_FALSE(FileExists(F("out.wav")));

    // auval runs in the same directory and reports on standard output, where its line must start
    // with the FAIL prefix.
    const ProgramResult auval = RunProgram(kAuval, {bundle}, dir.Path());
    EXPECT_EQ(auval.status, 1);
    const std::string line = "FAIL load bundle " + bundle + ": ";
    EXPECT_EQ(auval.out.rfind(line, 0), 0u) << auval.out;
    EXPECT_NE(auval.out.find(cause), std::string::npos) << auval.out;
    // The summary must count the one failed check and no passed ones.
    EXPECT_NE(auval.out.find("\n0 passed, 1 failed\n"), std::string::npos) << auval.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenBundle,
    testing::Values(
        BundleCase{"no such folder", [](const std::string& b) { std::filesystem::remove_all(b); },
                   "cannot open the bundle folder @: No such file or directory"},
        BundleCase{"a file, not a folder",
                   [](const std::string& b) {
                       std::filesystem::remove_all(b);
                       WriteFile(b, "not a bundle");
                   },
                   "@ is not a bundle folder"},
        BundleCase{"Info.plist is a folder",
                   [](const std::string& b) {
                       std::filesystem::remove(b + "/Contents/Info.plist");
                       std::filesystem::create_directory(b + "/Contents/Info.plist");
                   },
                   "cannot read @/Contents/Info.plist: Is a directory"},
        BundleCase{"Info.plist is text",
                   [](const std::string& b) { WriteFile(b + "/Contents/Info.plist", "a bundle"); },
                   "@/Contents/Info.plist is not a property list: line 1, column 1: expected "
                   "<plist>"},
        BundleCase{"Info.plist misspells an element",
                   [](const std::string& b) {
                       EditPlist(b, "<string>BNDL</string>", "<strin>BNDL</strin>");
                   },
                   "@/Contents/Info.plist is not a property list: line 16, column 2: unknown "
                   "element <strin>"},
        BundleCase{"Info.plist nested 50 000 levels deep",
                   [](const std::string& b) {
                       std::string text = "<plist version=\"1.0\">\n";
                       for (int i = 0; i < 50000; ++i)
                           text += "<array>";
                       for (int i = 0; i < 50000; ++i)
                           text += "</array>";
                       WriteFile(b + "/Contents/Info.plist", text + "\n</plist>\n");
                   },
                   "@/Contents/Info.plist is not a property list: line 2, column 1793: "
                   "containers nested deeper than 256 levels"},
        BundleCase{"no component description",
                   [](const std::string& b) { EditPlist(b, "AudioComponents", "AudioThings"); },
                   "Info.plist of @ describes no AudioComponents"},
        BundleCase{"no executable named",
                   [](const std::string& b) {
                       // Renaming the key keeps the plist well formed, so the error comes from the
                       // missing key and not from parsing; the factoryFunction case below works
                       // the same way.
                       EditPlist(b, "CFBundleExecutable", "CFBundleExecutableName");
                   },
                   "Info.plist of @ names no CFBundleExecutable"},
        BundleCase{"the executable is missing",
                   [](const std::string& b) { std::filesystem::remove(b + kExecutable); },
                   "cannot load the executable of @: @/Contents/MacOS/ZT Subra: cannot open "
                   "shared object file: No such file or directory"},
        BundleCase{"the executable is not a shared object",
                   [](const std::string& b) {
                       // 4096 '#' bytes, longer than any ELF header, so the file is refused by its
                       // header and not by its size.
                       WriteFile(b + kExecutable, std::string(4096, '#') + " a shell script?\n");
                   },
                   "cannot load the executable of @: @/Contents/MacOS/ZT Subra: invalid ELF "
                   "header"},
        BundleCase{"the executable is for another machine",
                   [](const std::string& b) {
                       // e_machine is a little-endian 16-bit field at offsets 18 and 19: 0x28 with
                       // a zero high byte is 40, the number the message must give.
                       PatchByte(b + kExecutable, 18, '\x28'); // e_machine: ARM
                       PatchByte(b + kExecutable, 19, '\0');
                   },
                   "cannot load the executable of @: @/Contents/MacOS/ZT Subra: the file is "
                   "built for another machine (ELF machine 40, this one is "},
        BundleCase{"the executable is of the other word size",
                   [](const std::string& b) { PatchByte(b + kExecutable, 4, '\x01'); },
                   "cannot load the executable of @: @/Contents/MacOS/ZT Subra: wrong ELF class: "
                   "ELFCLASS32"},
        BundleCase{"the executable is cut short",
                   [](const std::string& b) {
                       const std::string exe = b + kExecutable;
                       // Half the extent of the loaded segments, not half the file, so mapped data
                       // is surely cut; only the start of the message is matched.
                       std::filesystem::resize_file(exe, LoadedBytes(exe) / 2);
                   },
                   "cannot load the executable of @: @/Contents/MacOS/ZT Subra: the file is "
                   "truncated: loadable segment "},
        BundleCase{"no factory function named",
                   [](const std::string& b) { EditPlist(b, "factoryFunction", "entryFunction"); },
                   "AudioComponents entry of @ names no factoryFunction"},
        BundleCase{"the factory function is missing",
                   [](const std::string& b) { EditPlist(b, "Subra_Factory", "Other_Factory"); },
                   "the executable of @ exports no Other_Factory"}));

// An empty --bundle value is a usage error with status 2, unlike the status 1 of the unloadable
// bundles above.
TEST_F(SubraRenderProgram, AnEmptyBundlePathIsAUsageError)
{
    const ProgramResult r = Run({"--bundle", "", "in.wav", "out.wav"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "subra-render: --bundle needs a path, got an empty one\n");
}

} // namespace
