// SPDX-License-Identifier: MIT
#include "ProcessLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
#ifdef __APPLE__
constexpr const char* kSystemOpener = "open";
#else
constexpr const char* kSystemOpener = "xdg-open";
#endif
} // namespace

pid_t SpawnProgram(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    return pid;
}

bool OpenWithSystemViewer(const std::string& target)
{
    const pid_t pid = SpawnProgram({kSystemOpener, target});
    if (pid < 0)
        return false;
    // The opener hands the file to the viewer and exits; reap it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
