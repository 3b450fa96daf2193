// SPDX-License-Identifier: MIT
// The component registry: registered entry functions, live instances, selector dispatch.
#include <CoreServices/Components.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

struct ComponentRecord
{
    ComponentDescription description;
    ComponentRoutineUPP entry;
};

struct ComponentInstanceRecord
{
    ComponentRecord* component;
    Handle storage;
};

namespace
{

/// Guards the two tables only; it is never held while an entry function runs, because entries
/// call back into the registry (instance storage, component information).
std::mutex& RegistryLock()
{
    static std::mutex m;
    return m;
}

std::vector<ComponentRecord*>& Components()
{
    static std::vector<ComponentRecord*> list;
    return list;
}

std::vector<ComponentInstanceRecord*>& Instances()
{
    static std::vector<ComponentInstanceRecord*> list;
    return list;
}

template <class T>
bool Contains(const std::vector<T*>& list, const void* p)
{
    return std::find(list.begin(), list.end(), static_cast<const T*>(p)) != list.end();
}

bool Matches(const ComponentDescription& have, const ComponentDescription& want)
{
    return (!want.componentType || want.componentType == have.componentType) &&
           (!want.componentSubType || want.componentSubType == have.componentSubType) &&
           (!want.componentManufacturer ||
            want.componentManufacturer == have.componentManufacturer) &&
           ((have.componentFlags & want.componentFlagsMask) ==
            (want.componentFlags & want.componentFlagsMask));
}

/// The entry and storage of a live instance; false when ci is not one.
bool LookUp(ComponentInstance ci, ComponentRoutineUPP& entry, Handle& storage)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    if (!ci || !Contains(Instances(), ci))
        return false;
    entry = ci->component->entry;
    storage = ci->storage;
    return true;
}

/// The slot of a block that holds the instance, for a call with n argument slots.
size_t InstanceSlot(size_t n)
{
#if defined(__LP64__)
    return (void)n, 0;
#else
    return n;
#endif
}

/// Calls an entry with a block holding the instance and the given argument slots (in call
/// order), laid out as the platform lays them out for a process of this width.
ComponentResult CallEntry(ComponentInstance ci, SInt16 what, std::vector<long> args)
{
    ComponentRoutineUPP entry = nullptr;
    Handle storage = nullptr;
    if (!LookUp(ci, entry, storage))
        return badComponentInstance;
    std::vector<long> block(2 + args.size() + 1);
    auto* cp = reinterpret_cast<ComponentParameters*>(block.data());
    cp->flags = 0;
    cp->paramSize = static_cast<UInt8>(args.size() * sizeof(long));
    cp->what = what;
#if defined(__LP64__)
    std::copy(args.begin(), args.end(), cp->params + 1);
#else
    std::reverse_copy(args.begin(), args.end(), cp->params);
#endif
    cp->params[InstanceSlot(args.size())] = reinterpret_cast<long>(ci);
    return entry(cp, storage);
}

} // namespace

extern "C" {

Component RegisterComponent(const ComponentDescription* cd, ComponentRoutineUPP componentEntryPoint,
                            SInt16, Handle, Handle, Handle)
{
    if (!cd || !componentEntryPoint)
        return nullptr;
    auto* c = new ComponentRecord{*cd, componentEntryPoint};
    std::lock_guard<std::mutex> guard(RegistryLock());
    Components().push_back(c);
    return c;
}

OSErr UnregisterComponent(Component aComponent)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto& list = Components();
    auto it = std::find(list.begin(), list.end(), aComponent);
    if (it == list.end())
        return invalidComponentID;
    for (ComponentInstanceRecord* i : Instances())
        if (i->component == aComponent)
            return invalidComponentID; // still has open instances
    list.erase(it);
    delete aComponent;
    return noErr;
}

Component FindNextComponent(Component aComponent, const ComponentDescription* looking)
{
    ComponentDescription any{};
    const ComponentDescription& want = looking ? *looking : any;
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto& list = Components();
    size_t start = 0;
    if (aComponent)
    {
        auto it = std::find(list.begin(), list.end(), aComponent);
        if (it == list.end())
            return nullptr;
        start = static_cast<size_t>(it - list.begin()) + 1;
    }
    for (size_t i = start; i < list.size(); ++i)
        if (Matches(list[i]->description, want))
            return list[i];
    return nullptr;
}

long CountComponents(const ComponentDescription* looking)
{
    ComponentDescription any{};
    const ComponentDescription& want = looking ? *looking : any;
    std::lock_guard<std::mutex> guard(RegistryLock());
    long n = 0;
    for (ComponentRecord* c : Components())
        n += Matches(c->description, want);
    return n;
}

OSErr GetComponentInfo(Component aComponent, ComponentDescription* cd, Handle, Handle, Handle)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    const ComponentRecord* c = nullptr;
    if (Contains(Components(), aComponent))
        c = aComponent;
    else if (Contains(Instances(), aComponent))
        c = reinterpret_cast<ComponentInstanceRecord*>(aComponent)->component;
    if (!c)
        return invalidComponentID;
    if (cd)
        *cd = c->description;
    return noErr;
}

OSErr OpenAComponent(Component aComponent, ComponentInstance* ci)
{
    if (!ci)
        return paramErr;
    *ci = nullptr;
    auto* inst = new ComponentInstanceRecord{aComponent, nullptr};
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        if (!Contains(Components(), aComponent))
        {
            delete inst;
            return invalidComponentID;
        }
        Instances().push_back(inst);
    }
    ComponentResult result = CallEntry(inst, kComponentOpenSelect, {reinterpret_cast<long>(inst)});
    if (result != noErr)
    {
        CloseComponent(inst);
        return static_cast<OSErr>(result == badComponentSelector ? invalidComponentID : result);
    }
    *ci = inst;
    return noErr;
}

ComponentInstance OpenComponent(Component aComponent)
{
    ComponentInstance ci = nullptr;
    OpenAComponent(aComponent, &ci);
    return ci;
}

OSErr CloseComponent(ComponentInstance aComponentInstance)
{
    ComponentResult result = CallEntry(aComponentInstance, kComponentCloseSelect,
                                       {reinterpret_cast<long>(aComponentInstance)});
    if (result == badComponentInstance)
        return static_cast<OSErr>(invalidComponentID);
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto& list = Instances();
    list.erase(std::find(list.begin(), list.end(), aComponentInstance));
    delete aComponentInstance;
    return noErr;
}

Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    return Contains(Instances(), aComponentInstance) ? aComponentInstance->storage : nullptr;
}

void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    if (Contains(Instances(), aComponentInstance))
        aComponentInstance->storage = theStorage;
}

long ComponentFunctionImplemented(ComponentInstance ci, SInt16 ftnNumber)
{
    ComponentResult r = CallEntry(ci, kComponentCanDoSelect, {static_cast<long>(ftnNumber)});
    return r == badComponentInstance ? 0 : r;
}

long GetComponentVersion(ComponentInstance ci)
{
    return CallEntry(ci, kComponentVersionSelect, {});
}

ComponentResult CallComponentDispatch(ComponentParameters* cp)
{
    if (!cp)
        return paramErr;
    auto ci =
        reinterpret_cast<ComponentInstance>(cp->params[InstanceSlot(cp->paramSize / sizeof(long))]);
    ComponentRoutineUPP entry = nullptr;
    Handle storage = nullptr;
    if (!LookUp(ci, entry, storage))
        return badComponentInstance;
    return entry(cp, storage);
}

} // extern "C"

namespace standin
{

/// Dispatches one Audio Unit call: the arguments in call order, as slots.
ComponentResult DispatchSelector(ComponentInstance ci, SInt16 what, std::vector<long> args)
{
    return CallEntry(ci, what, std::move(args));
}

} // namespace standin
