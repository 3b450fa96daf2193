// SPDX-License-Identifier: MIT
// The built subra-render never destroys a file: not the input, not a file the user may not
// write, not a link or the permissions of what it replaces, not a file that happens to carry
// a temporary's name; and a stop signal at any moment leaves nothing behind.
#include "ProgramTestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

namespace
{

using namespace subra_render_test;

// Applies Expand to each argument, so every '@' becomes the test directory.
std::vector<std::string> ExpandAll(const std::vector<std::string>& args, const std::string& dir)
{
    std::vector<std::string> out;
    for (const std::string& a : args)
        out.push_back(Expand(a, dir));
    return out;
}

// Returns the status of the path by value, following symbolic links.
struct stat StatOf(const std::string& path)
{
    struct stat st
    {
    };
    ::stat(path.c_str(), &st);
    return st;
}

// ---- The same file under another name -------------------------------------------------

struct SameFileCase
{
    const char* name;
    std::vector<std::string> args; // "@" stands for the test directory
    std::string message;           // the error line after "subra-render: "
    bool inDirectory;              // run with the test directory as working directory
};

void PrintTo(const SameFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubraRenderSameFile : public SubraRenderProgram,
                            public testing::WithParamInterface<SameFileCase>
{
};

// Fixtures: a relative symbolic link and a hard link to in.wav, a subdirectory for a '..' path,
// and a state file named like a sound. Both files' bytes and the listing are recorded to show that
// a refused run changes nothing.
TEST_P(SubraRenderSameFile, IsRefusedAndTheInputSurvives)
{
    const SameFileCase& c = GetParam();
    WriteMusic(F("in.wav"), 1, 44100, 0.2);
    ASSERT_EQ(::symlink("in.wav", F("link.wav").c_str()), 0);
    ASSERT_EQ(::link(F("in.wav").c_str(), F("hard.wav").c_str()), 0);
    ASSERT_EQ(::mkdir(F("sub").c_str(), 0755), 0);
    std::ofstream(F("st.wav")) << "a state file with a sound file's name";
    const std::string input = FileBytes(F("in.wav"));
    const std::string state = FileBytes(F("st.wav"));
    const std::vector<std::string> before = Sorted(dir.List());

    // With inDirectory the working directory is the test directory, so relative names such as
    // 'in.wav' and 'link.wav' resolve there.
    const ProgramResult r = RunProgram(kProgram, ExpandAll(c.args, dir.Path()), dir.Path(), -1,
                                       c.inDirectory ? dir.Path() : "");
    // Every same-file clash is a usage error with status 2, and it is reported before anything is
    // written.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "subra-render: " + Expand(c.message, dir.Path()) + "\n");
    EXPECT_EQ(FileBytes(F("in.wav")), input);
    EXPECT_EQ(FileBytes(F("st.wav")), state);
    EXPECT_EQ(Sorted(dir.List()), before);
}

// In the case where neither file exists yet, '@/out.wav' and '@/./out.wav' have no file to
// compare, so the clash must be found from the paths alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubraRenderSameFile,
    testing::Values(
        SameFileCase{"same name",
                     {"@/in.wav", "@/in.wav"},
                     "OUTPUT '@/in.wav' is the same file as INPUT '@/in.wav'; it would be "
                     "overwritten",
                     false},
        SameFileCase{
            "dot slash",
            {"in.wav", "./in.wav"},
            "OUTPUT './in.wav' is the same file as INPUT 'in.wav'; it would be overwritten",
            true},
        SameFileCase{"input through a symbolic link",
                     {"@/link.wav", "@/in.wav"},
                     "OUTPUT '@/in.wav' is the same file as INPUT '@/link.wav'; it would be "
                     "overwritten",
                     false},
        SameFileCase{"output through a symbolic link",
                     {"@/in.wav", "link.wav"},
                     "OUTPUT 'link.wav' is the same file as INPUT '@/in.wav'; it would be "
                     "overwritten",
                     true},
        SameFileCase{"hard link",
                     {"@/in.wav", "@/hard.wav"},
                     "OUTPUT '@/hard.wav' is the same file as INPUT '@/in.wav'; it would be "
                     "overwritten",
                     false},
        SameFileCase{"state saved over the input",
                     {"--save-state", "@/sub/../in.wav", "@/in.wav", "@/out.wav"},
                     "--save-state '@/sub/../in.wav' is the same file as INPUT '@/in.wav'; it "
                     "would be overwritten",
                     false},
        SameFileCase{"state saved as the output, neither existing yet",
                     {"--save-state", "@/out.wav", "@/in.wav", "@/./out.wav"},
                     "OUTPUT '@/./out.wav' is the same file as --save-state '@/out.wav'; it would "
                     "be overwritten",
                     false},
        SameFileCase{"output over the loaded state",
                     {"--state", "@/st.wav", "@/in.wav", "st.wav"},
                     "OUTPUT 'st.wav' is the same file as --state '@/st.wav'; it would be "
                     "overwritten",
                     true}));

TEST_F(SubraRenderProgram, SavingTheStateOverTheLoadedOneUpdatesIt)
{
    WriteMusic(F("in.wav"), 1, 44100, 0.2);
    // Loading and saving the same state file is not refused; the saved file must hold the new
    // value.
    ASSERT_EQ(Run({"--save-state", F("s.state"), "-q", F("in.wav"), F("a.wav")}).status, 0);
    const ProgramResult r = Run({"--state", F("s.state"), "--set", "SubMix=40", "--save-state",
                                 F("s.state"), "-q", F("in.wav"), F("b.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string state = FileBytes(F("s.state"));
    ASSERT_EQ(state.size(), 64u);
    double subMix = 0;
    // Offset 4*8 is the fifth double, SubMix in parameter order. The raw copy reads it as written
    // only on a little-endian host.
    std::memcpy(&subMix, state.data() + 4 * 8, 8); // little-endian, as this machine
    EXPECT_EQ(subMix, 40.0);
}

// ---- Permissions, owners and links ------------------------------------------------------

// A file nobody may write (mode 444) is refused even for root, who could write it: clearing
// every write bit is how a user marks a take as final, and a render must not undo that
// silently. A file of another user is refused as the system refuses it: run as an
// unprivileged user where the tests run as root.
struct ProtectedCase
{
    const char* name;
    mode_t mode;
    bool otherUser;
    // The text after "cannot write output '...': " in the expected error.
    const char* why;
};

void PrintTo(const ProtectedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubraRenderProtected : public SubraRenderProgram,
                             public testing::WithParamInterface<ProtectedCase>
{
};

TEST_P(SubraRenderProtected, OutputIsRefusedAndKept)
{
    const ProtectedCase& c = GetParam();
    std::vector<std::string> prefix;
    if (c.otherUser)
    {
        // Skipped unless running as root with setpriv available. The prefix runs the program as
        // uid and gid 65534 with no supplementary groups. The probe checks that this user can run
        // the program from the build tree at all.
        if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "needs root and setpriv to run the program as another user";
        prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", kProgram};
        std::vector<std::string> probe = prefix;
        probe.push_back("--list-params");
        if (RunProgram("/usr/bin/setpriv", probe, dir.Path()).status != 0)
            GTEST_SKIP() << "the unprivileged user cannot run the program from this build tree";
        // The directory is opened to everyone so the other user could create a file beside the
        // output. The refusal must then come from the output file's own permissions.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0); // the user may write the directory
    }
    WriteMusic(F("in.wav"), 1, 44100, 0.2);
    std::ofstream(F("out.wav")) << "the previous take";
    ASSERT_EQ(::chmod(F("out.wav").c_str(), c.mode), 0);
    // 0644 lets the other user read the input, so only the output blocks the run.
    ASSERT_EQ(::chmod(F("in.wav").c_str(), 0644), 0);

    std::vector<std::string> args = prefix;
    args.insert(args.end(), {F("in.wav"), F("out.wav")});
    const ProgramResult r =
        RunProgram(c.otherUser ? "/usr/bin/setpriv" : kProgram, args, dir.Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "subra-render: cannot write output '" + F("out.wav") + "': " + c.why + "\n");
    EXPECT_EQ(FileBytes(F("out.wav")), "the previous take");
    // Masking with 07777 compares the permission, setuid, setgid and sticky bits, so the refused
    // file must keep its exact mode.
    EXPECT_EQ(StatOf(F("out.wav")).st_mode & 07777, c.mode);
    EXPECT_EQ(Sorted(dir.List()), (std::vector<std::string>{"in.wav", "out.wav"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubraRenderProtected,
    testing::Values(ProtectedCase{"nobody may write", 0444, false, "it is write-protected"},
                    ProtectedCase{"another user's file", 0644, true, "Permission denied"}));

TEST_F(SubraRenderProgram, ReplacedFilesKeepTheirModeAndOwner)
{
    WriteMusic(F("in.wav"), 2, 44100, 0.2);
    std::ofstream(F("out.wav")) << "old";
    std::ofstream(F("s.state")) << "old";
    ASSERT_EQ(::chmod(F("out.wav").c_str(), 0640), 0);
    ASSERT_EQ(::chmod(F("s.state").c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root)
    {
        // Only root can give a file arbitrary owner ids. The render must hand the replaced file
        // the same owner and group.
        ASSERT_EQ(::chown(F("out.wav").c_str(), 4321, 8765), 0);
    }

    const ProgramResult r = Run({"--save-state", F("s.state"), "-q", F("in.wav"), F("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    // 0.2 s at 44100 Hz is 8820 frames, and the state still has its 64 bytes.
    EXPECT_EQ(ReadSound(F("out.wav")).Frames(), 8820u);
    EXPECT_EQ(FileBytes(F("s.state")).size(), 64u);
    EXPECT_EQ(StatOf(F("out.wav")).st_mode & 07777, 0640u);
    EXPECT_EQ(StatOf(F("s.state")).st_mode & 07777, 0600u);
    if (root)
    {
        EXPECT_EQ(StatOf(F("out.wav")).st_uid, 4321u);
        EXPECT_EQ(StatOf(F("out.wav")).st_gid, 8765u);
    }
    // A new file gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(Run({"-q", F("in.wav"), F("new.wav")}).status, 0);
    EXPECT_EQ(StatOf(F("new.wav")).st_mode & 07777, 0666u & ~mask);
}

struct LinkCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // name -> what it points at
    const char* target;                                     // where the sound must land
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubraRenderLinkedOutput : public SubraRenderProgram,
                                public testing::WithParamInterface<LinkCase>
{
};

TEST_P(SubraRenderLinkedOutput, IsWrittenThroughAndStaysALink)
{
    const LinkCase& c = GetParam();
    WriteMusic(F("in.wav"), 1, 44100, 0.2);
    ASSERT_EQ(::mkdir(F("takes").c_str(), 0755), 0);
    std::ofstream(F("takes/existing.wav")) << "old";
    // Link targets are relative and resolve from the test directory where each link lives. The
    // "yet to be made" case is a link to a file that does not exist.
    for (const auto& link : c.links)
        ASSERT_EQ(::symlink(link.second.c_str(), F(link.first).c_str()), 0);

    const ProgramResult r = Run({"-q", F("in.wav"), F("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& link : c.links)
    {
        struct stat st
        {
        };
        // lstat does not follow the link, so it shows whether the name is still a link after the
        // render.
        ASSERT_EQ(::lstat(F(link.first).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first << " was replaced by a file";
    }
    // The sound must land in the final target: 0.2 s at 44100 Hz, 8820 frames.
    EXPECT_EQ(ReadSound(F(c.target)).Frames(), 8820u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubraRenderLinkedOutput,
    testing::Values(
        LinkCase{"to an existing file", {{"out.wav", "takes/existing.wav"}}, "takes/existing.wav"},
        LinkCase{"to a file yet to be made", {{"out.wav", "takes/new.wav"}}, "takes/new.wav"},
        LinkCase{"through two links",
                 {{"out.wav", "mid.wav"}, {"mid.wav", "takes/existing.wav"}},
                 "takes/existing.wav"}));

TEST_F(SubraRenderProgram, TemporariesNeverTakeAUsersFileOrAnOverlongName)
{
    WriteMusic(F("in.wav"), 1, 44100, 0.2);
    // Names that earlier versions used for their temporaries.
    std::ofstream(F("w.state.partial")) << "mine";
    std::ofstream(F(".out.wav.partial-abc123")) << "mine too";
    ProgramResult r = Run({"--save-state", F("w.state"), "-q", F("in.wav"), F("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileBytes(F("w.state.partial")), "mine");
    EXPECT_EQ(FileBytes(F(".out.wav.partial-abc123")), "mine too");
    // The run may add only out.wav and w.state; the two look-alike files keep their names and
    // bytes.
    EXPECT_EQ(Sorted(dir.List()),
              (std::vector<std::string>{".out.wav.partial-abc123", "in.wav", "out.wav", "w.state",
                                        "w.state.partial"}));

    // A name of 250 characters leaves no room for a suffix; the temporary needs none.
    const std::string longName = std::string(246, 'n') + ".wav";
    r = Run({"-q", F("in.wav"), F(longName)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadSound(F(longName)).Frames(), 8820u);
}

// ---- Both destinations are checked before any input is read ------------------------------

// The input is a FIFO that nobody writes: opening it would block for ever, so an answer at
// all shows that the destinations were checked first.
TEST_F(SubraRenderProgram, UnwritableDestinationsAreFoundBeforeTheInputIsOpened)
{
    ASSERT_EQ(::mkfifo(F("fifo.wav").c_str(), 0644), 0);
    const struct
    {
        std::vector<std::string> args;
        // One case has the state's directory missing and one the output's; each must fail with
        // status 1 before the FIFO is touched.
        std::string message;
    } cases[] = {
        {{"--save-state", "@/missing/s.state", "@/fifo.wav", "@/out.wav"},
         "cannot write state file '@/missing/s.state': No such file or directory"},
        {{"@/fifo.wav", "@/missing/out.wav"},
         "cannot write output '@/missing/out.wav': No such file or directory"},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> args = ExpandAll(c.args, dir.Path());
        ProgramResult r;
        // The run goes on its own thread so that this one can watch it. The loop waits up to 200 ×
        // 25 ms, 5 s, while r.status is still negative, that is, while the run has not returned.
        std::thread runner([&] { r = RunProgram(kProgram, args, dir.Path()); });
        // Should the program block on the FIFO after all, a writer lets it go on and fail the test.
        for (int i = 0; i < 200 && r.status < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (r.status < 0)
        {
            // With O_NONBLOCK, opening for writing fails at once if nobody reads the FIFO. If the
            // program is blocked opening it for reading, this open succeeds, and the close gives
            // it end of file. The run then returns and the status check fails instead of join
            // hanging.
            const int fd = ::open(F("fifo.wav").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        runner.join();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "subra-render: " + Expand(c.message, dir.Path()) + "\n");
    }
    // After both runs nothing but the FIFO remains.
    EXPECT_EQ(Sorted(dir.List()), (std::vector<std::string>{"fifo.wav"}));
}

// ---- Stop signals ----------------------------------------------------------------------------

/// Descriptor and target of each file the process holds open in `dir`.
std::vector<std::pair<int, std::string>> OpenFilesIn(pid_t pid, const std::string& dir)
{
    std::vector<std::pair<int, std::string>> files;
    const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd/";
    // Only descriptors 0 to 63 are looked at. readlink does not end its result with a NUL, so n
    // gives the length. The dir + "/" prefix keeps only files inside the test directory.
    for (int fd = 0; fd < 64; ++fd)
    {
        char target[4096];
        const ssize_t n =
            ::readlink((fdDir + std::to_string(fd)).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(dir + "/", 0) == 0)
            files.emplace_back(fd, std::string(target, static_cast<size_t>(n)));
    }
    return files;
}

struct StopCase
{
    const char* name;
    int signal;
    bool blockedOnInput; // the input is a FIFO without a writer
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubraRenderStopped : public SubraRenderProgram, public testing::WithParamInterface<StopCase>
{
};

TEST_P(SubraRenderStopped, LeavesNothingAndKeepsThePreviousOutput)
{
    const StopCase& c = GetParam();
    if (c.blockedOnInput)
        ASSERT_EQ(::mkfifo(F("in.wav").c_str(), 0644), 0);
    else
        WriteMusic(F("in.wav"), 1, 8000, 300.0); // takes seconds to render: long enough to stop
    std::ofstream(F("out.wav")) << "the previous take";

    const std::string program = kProgram, in = F("in.wav"), out = F("out.wav"), err = F("err.txt");
    const std::string state = F("s.state");
    char* argv[] = {const_cast<char*>(program.c_str()),
                    const_cast<char*>("-q"),
                    const_cast<char*>("--save-state"),
                    const_cast<char*>(state.c_str()),
                    const_cast<char*>(in.c_str()),
                    const_cast<char*>(out.c_str()),
                    nullptr};
    // Spawning directly gives the test the pid to signal. The file action opens err.txt as
    // descriptor 2, so standard error lands in the test directory, which is why err.txt appears in
    // the final listing.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The outputs are open before the input is: once they are, the program is at the FIFO or
    // about to render; once the sound output holds more than its header, it is rendering.
    std::string temporary;
    bool ready = false;
    // Polls every 5 ms for up to 2000 rounds, 10 s. Any open file in the directory other than the
    // input and err.txt is taken as the output's temporary. Rendering is certain once that file
    // passes 4096 bytes; in the FIFO case any open output is enough.
    for (int i = 0; i < 2000 && !ready; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const auto& f : OpenFilesIn(pid, dir.Path()))
        {
            if (f.second == in || f.second == err)
                continue;
            temporary = f.second;
            const std::string fdPath =
                "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(f.first);
            ready = ready || c.blockedOnInput || StatOf(fdPath).st_size > 4096;
        }
    }
    ASSERT_TRUE(ready);
    if (c.blockedOnInput)
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // well inside the open
    // /proc appends " (deleted)" to the target of a file with no name. Anonymous therefore means a
    // killed process has no directory entry it could leave behind.
    const bool anonymous = temporary.find(" (deleted)") != std::string::npos;
    ::kill(pid, c.signal);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);

    // SIGKILL cannot be caught, so the process dies by the signal, and only an unnamed temporary
    // leaves the directory clean. The other signals must end in exit status 1 with the one-line
    // message.
    if (c.signal == SIGKILL)
    {
        EXPECT_TRUE(WIFSIGNALED(wstatus));
        if (!anonymous)
            GTEST_SKIP() << "this file system has no anonymous files; a killed render leaves "
                         << temporary;
    }
    else
    {
        ASSERT_TRUE(WIFEXITED(wstatus));
        EXPECT_EQ(WEXITSTATUS(wstatus), 1);
        EXPECT_EQ(ReadText(err), "subra-render: interrupted; no output written\n");
    }
    // out.wav keeps the previous take. Neither a temporary nor s.state remains, so a stopped run
    // saves no state.
    EXPECT_EQ(FileBytes(out), "the previous take");
    EXPECT_EQ(Sorted(dir.List()), (std::vector<std::string>{"err.txt", "in.wav", "out.wav"}));
}

// Each of the four signals is tested both during rendering and while blocked opening the FIFO
// input.
INSTANTIATE_TEST_SUITE_P(Cases, SubraRenderStopped,
                         testing::Values(StopCase{"SIGINT while rendering", SIGINT, false},
                                         StopCase{"SIGTERM while rendering", SIGTERM, false},
                                         StopCase{"SIGHUP while rendering", SIGHUP, false},
                                         StopCase{"SIGKILL while rendering", SIGKILL, false},
                                         StopCase{"SIGINT while opening a FIFO", SIGINT, true},
                                         StopCase{"SIGTERM while opening a FIFO", SIGTERM, true},
                                         StopCase{"SIGHUP while opening a FIFO", SIGHUP, true},
                                         StopCase{"SIGKILL while opening a FIFO", SIGKILL, true}));

} // namespace
