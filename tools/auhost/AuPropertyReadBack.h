// SPDX-License-Identifier: MIT
#pragma once

#include <AudioUnit/AudioUnit.h>

#include <vector>

/// A property listener that reads the property it hears about, as hosts do, and keeps what it
/// read: a unit that notifies before it has taken the new value on shows up as a stale reading.
/// Only readings the unit answered with noErr are kept. Main thread only.
struct AuPropertyReadBack
{
    /// Latency, in seconds, read at each Latency notification.
    std::vector<double> latencies;
    /// Channel count of the notified bus, read at each StreamFormat notification.
    std::vector<UInt32> channels;

    /// Listens to Latency and StreamFormat of unit.
    void Listen(AudioUnit unit);
    void StopListening(AudioUnit unit);

private:
    static void Listener(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                         AudioUnitElement element);
};
