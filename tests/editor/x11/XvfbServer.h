// SPDX-License-Identifier: MIT
#pragma once

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

/// A private X server (Xvfb) for one test: it picks a free display number itself and the
/// test's process talks to it through DISPLAY. Running() is false when Xvfb is not installed.
class XvfbServer
{
public:
    XvfbServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0)
            {
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
        {
            Stop();
            return;
        }
        display = ":" + number;
        previousDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        hadDisplay = std::getenv("DISPLAY") != nullptr;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~XvfbServer()
    {
        Stop();
        if (!display.empty())
        {
            if (hadDisplay)
                setenv("DISPLAY", previousDisplay.c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return pid > 0 && !display.empty(); }
    const std::string& Display() const { return display; }

    /// Ends the server as a crash or a logout would, under its clients' feet.
    void Stop()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    std::string display;
    std::string previousDisplay;
    bool hadDisplay = false;
};
