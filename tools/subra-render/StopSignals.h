// SPDX-License-Identifier: MIT
#pragma once

/// Ctrl-C, SIGTERM and SIGHUP (the terminal closing) end subra-render at any moment, also
/// while opening or reading the input blocks (a FIFO without a writer, a terminal): the
/// handler removes the temporaries that carry a name, prints "interrupted; no output
/// written" and exits with status 1. Nothing has reached a destination until the outputs
/// are committed, and commits run with these signals held (`StopSignalsHeld`); once they
/// are done, a signal has its default effect.
void InstallStopSignals();

/// Holds the stop signals for its lifetime, so that a commit is never cut in half.
class StopSignalsHeld
{
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
};

/// From now on a stop signal no longer reports "no output written": the outputs are in place.
void MarkOutputsWritten();
/// A new run: a stop signal again abandons it.
void MarkRunStarted();

/// A progress bar is on the terminal; the message is printed on a cleared line.
void SetProgressBarShown(bool shown);

/// Temporary files that carry a name (where the file system offers no anonymous ones) are
/// registered while they exist, so that the handler can remove them. Returns a slot for
/// `Forget`, or -1 when every slot is taken or the name is too long (the file is then
/// removed only by the ordinary paths).
int RememberTemporary(const char* path);
void ForgetTemporary(int slot);
