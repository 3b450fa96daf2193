// SPDX-License-Identifier: MIT
#pragma once

#include "AuPlatform.h"

/// Makes a unit written as a component dispatcher (one entry that reads each call's arguments
/// out of a parameter block) reachable through the plug-in interface that an audio component's
/// factory hands out, where every selector has a method of its own with typed arguments. Each
/// method packs its arguments into a block in the layout the dispatcher reads and calls the
/// dispatcher with the instance's storage, so both ways into a unit run the same code.
class AuPlugInDispatch
{
public:
    /// How a unit is made, answered and ended.
    struct Unit
    {
        /// Makes the storage of a new instance: noErr, or why not. May throw.
        OSStatus (*open)(AudioComponentInstance instance, void** outStorage);
        /// Answers every selector but open and close, given the storage that open made.
        ComponentResult (*dispatch)(ComponentParameters* params, void* storage);
        /// Ends the storage that open made; called only for an instance whose open succeeded.
        void (*close)(void* storage);
    };

    /// A new interface record for one instance of unit; null without memory. Its Close ends
    /// the instance and the record. Main thread only.
    static AudioComponentPlugInInterface* Create(const Unit& unit);

    /// The method of a selector, to be called through its exact type; null for a selector the
    /// dispatcher does not answer. Any thread.
    static AudioComponentMethod Lookup(SInt16 selector);

    /// Number of arguments of a selector the dispatcher answers; -1 for any other. Any thread.
    static int ArgCount(SInt16 selector);
};
