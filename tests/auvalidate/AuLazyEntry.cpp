// SPDX-License-Identifier: MIT
// A component that answers every call a host makes with success and never writes an answer:
// whatever a host asks for keeps the bytes the host put there. A validating host must report it
// as failing, not crash on what it left unfilled. Its factory reaches the lazy entry through the
// binding's plug-in dispatch, as the real component's factory reaches the binding.
#include "AuPlugInDispatch.h"

#define LAZY_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

ComponentResult Lazy(ComponentParameters*, void*)
{
    return noErr;
}

OSStatus OpenLazy(AudioComponentInstance, void** outStorage)
{
    *outStorage = nullptr;
    return noErr;
}

void CloseLazy(void*) {}

} // namespace

LAZY_EXPORT AudioComponentPlugInInterface* Subra_Factory(const AudioComponentDescription*)
{
    static const AuPlugInDispatch::Unit unit{OpenLazy, Lazy, CloseLazy};
    return AuPlugInDispatch::Create(unit);
}

LAZY_EXPORT ComponentResult Subra_Entry(ComponentParameters* params, void* storage)
{
    return Lazy(params, storage);
}
