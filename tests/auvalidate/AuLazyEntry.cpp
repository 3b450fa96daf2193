// SPDX-License-Identifier: MIT
// A component whose entry answers every call, of every selector, with success and never writes
// an answer: whatever a host asks for keeps the bytes the host put there. A validating host must
// report it as failing, not crash on what it left unfilled.
#include <CoreServices/Components.h>

extern "C" __attribute__((visibility("default"))) ComponentResult Subra_Entry(ComponentParameters*,
                                                                              void*)
{
    return noErr;
}
