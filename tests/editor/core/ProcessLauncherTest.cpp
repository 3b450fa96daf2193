// SPDX-License-Identifier: MIT
// Programs are started with an argument vector: no character of an argument reaches a shell.
#include "ProcessLauncher.h"
#include "ArtFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Each name is a single argument vector element, and "--" stops touch from reading
// "-starts-with-dash" as an option. A shell would have run $(touch injected), so the absence of
// "injected" in both folders shows no shell was involved.
TEST(ProcessLauncher, ArgumentsArriveUntouched)
{
    ArtFolder folder;
    const char* names[] = {"plain.pdf",
                           "with space.pdf",
                           "quote\" and ' both.pdf",
                           "$(touch injected).pdf",
                           "semi;colon|pipe&amp.pdf",
                           "-starts-with-dash"};
    for (const char* name : names)
    {
        const pid_t pid = SpawnProgram({"touch", "--", folder.File(name)});
        ASSERT_GT(pid, 0) << name;
        int status = 0;
        // The child is reaped with waitpid, and its exit status must be 0.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        EXPECT_EQ(access(folder.File(name).c_str(), F_OK), 0) << name;
    }
    EXPECT_NE(access(folder.File("injected").c_str(), F_OK), 0);
    EXPECT_NE(access("injected", F_OK), 0);
}

TEST(ProcessLauncher, MissingProgramIsReported)
{
    // Both an unknown program and an empty argument vector are reported as -1.
    EXPECT_EQ(SpawnProgram({"subra-no-such-program-anywhere"}), -1);
    EXPECT_EQ(SpawnProgram({}), -1);
}

} // namespace
