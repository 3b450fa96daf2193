// SPDX-License-Identifier: MIT
// What the Audio Unit calls need of the component registry: the way to a live instance, and the
// parameter block that carries a call to a Component Manager entry.
#pragma once

#include <AudioUnit/AudioComponent.h>

#include <vector>

namespace standin
{

/// How calls reach an instance: the entry of a Component Manager component with the instance's
/// storage, or the plug-in interface that a factory component handed out for it.
struct InstanceRoute
{
    ComponentRoutineUPP entry = nullptr;
    Handle storage = nullptr;
    AudioComponentPlugInInterface* plugIn = nullptr;
};

/// How calls reach ci; false when ci is no live instance. Any thread.
bool RouteTo(ComponentInstance ci, InstanceRoute& route);

/// Calls an entry with a block holding ci and the given argument slots (in call order), laid out
/// as the platform lays them out for a process of this width. Any thread.
ComponentResult SendBlock(const InstanceRoute& route, ComponentInstance ci, SInt16 what,
                          const std::vector<long>& args);

/// The slot of a block that holds the instance, for a call with n argument slots.
constexpr size_t InstanceSlot(size_t n)
{
#if defined(__LP64__)
    return (void)n, 0;
#else
    return n;
#endif
}

/// The slot of argument idx of a call with n argument slots: after the instance in call order in
/// a 64-bit process, in reverse order before it in a 32-bit one.
constexpr size_t ArgumentSlot(size_t idx, size_t n)
{
#if defined(__LP64__)
    return (void)n, 1 + idx;
#else
    return n - 1 - idx;
#endif
}

} // namespace standin
