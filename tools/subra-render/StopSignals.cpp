// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace
{

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Four slots for named temporaries; once all four are taken, RememberTemporary returns -1.
constexpr int kSlots = 4;

// MarkOutputsWritten sets this after the commits; from then on the handler re-raises the signal
// with its default action instead of cleaning up.
volatile std::sig_atomic_t gOutputsWritten = 0;
volatile std::sig_atomic_t gBarShown = 0;
// A slot is read by the handler only while its flag is set; the name is written before.
volatile std::sig_atomic_t gSlotUsed[kSlots] = {};
char gSlotPath[kSlots][PATH_MAX];

// Uses only write(2), which may be called inside a signal handler. It loops on short writes and
// gives up on an error or a zero return.
void WriteAll(const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

extern "C" void OnStopSignal(int sig)
{
    if (gOutputsWritten)
    {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        // The signal raised above stays blocked while this handler runs, so its default effect
        // takes hold on this return.
        return;
    }
    for (int i = 0; i < kSlots; ++i)
        if (gSlotUsed[i])
            ::unlink(gSlotPath[i]);
    if (gBarShown)
        WriteAll("\r\033[K");
    WriteAll("subra-render: interrupted; no output written\n");
    ::_exit(1);
}

sigset_t StopSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kStopSignals)
        sigaddset(&set, sig);
    return set;
}

} // namespace

void InstallStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = OnStopSignal;
    action.sa_mask = StopSet(); // one handler at a time
    for (int sig : kStopSignals)
        ::sigaction(sig, &action, nullptr);
}

StopSignalsHeld::StopSignalsHeld()
{
    // Blocking keeps the signals pending rather than losing them. The destructor's unblock
    // delivers them after MarkOutputsWritten, so they end the process normally.
    const sigset_t set = StopSet();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

StopSignalsHeld::~StopSignalsHeld()
{
    const sigset_t set = StopSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void MarkOutputsWritten()
{
    gOutputsWritten = 1;
}

void MarkRunStarted()
{
    // Without this reset, a stop during a later run in the same process would skip cleanup.
    gOutputsWritten = 0;
}

void SetProgressBarShown(bool shown)
{
    gBarShown = shown ? 1 : 0;
}

int RememberTemporary(const char* path)
{
    // The path must fit with its terminator: PATH_MAX-1 characters fit, PATH_MAX do not.
    if (std::strlen(path) >= sizeof gSlotPath[0])
        return -1;
    for (int i = 0; i < kSlots; ++i)
        if (!gSlotUsed[i])
        {
            std::strcpy(gSlotPath[i], path);
            gSlotUsed[i] = 1;
            return i;
        }
    return -1;
}

void ForgetTemporary(int slot)
{
    if (slot >= 0 && slot < kSlots)
        gSlotUsed[slot] = 0;
}
