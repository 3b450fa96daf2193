// SPDX-License-Identifier: MIT
// The component registry: components registered with an entry function (Component Manager) or
// with a factory (audio components), their live instances, and the selector dispatch.
#include "UnitCall.h"

#include <AudioUnit/AudioComponent.h>
#include <CoreFoundation/CFBase.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

/// A registered component: exactly one of entry and factory is set.
struct ComponentRecord
{
    ComponentDescription description;
    ComponentRoutineUPP entry;
    AudioComponentFactoryFunction factory;
    CFStringRef name; // owned; null when none was given
    UInt32 version;
};

/// A live instance. Its storage is kept for both kinds, so that code that reads an instance's
/// storage (a connection's fast render, a view factory) finds what the unit stored at open.
struct ComponentInstanceRecord
{
    ComponentRecord* component;
    Handle storage;
    /// The interface the factory handed out for this instance; null for an entry component.
    AudioComponentPlugInInterface* plugIn;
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

/// The record of a live instance; null when ci is not one. Called with the registry lock held.
ComponentInstanceRecord* LiveInstance(ComponentInstance ci)
{
    return ci && Contains(Instances(), ci) ? ci : nullptr;
}

/// The record of a registered component, or of the component of a live instance; null for
/// anything else. Called with the registry lock held.
ComponentRecord* ComponentOf(const void* p)
{
    if (Contains(Components(), p))
        return static_cast<ComponentRecord*>(const_cast<void*>(p));
    if (Contains(Instances(), p))
        return static_cast<const ComponentInstanceRecord*>(p)->component;
    return nullptr;
}

Component Register(const ComponentDescription& d, ComponentRoutineUPP entry,
                   AudioComponentFactoryFunction factory, CFStringRef name, UInt32 version)
{
    auto* c = new ComponentRecord{d, entry, factory, name, version};
    if (name)
        CFRetain(name);
    std::lock_guard<std::mutex> guard(RegistryLock());
    Components().push_back(c);
    return c;
}

ComponentDescription FromAudio(const AudioComponentDescription& d)
{
    return {d.componentType, d.componentSubType, d.componentManufacturer, d.componentFlags,
            d.componentFlagsMask};
}

AudioComponentDescription ToAudio(const ComponentDescription& d)
{
    return {d.componentType, d.componentSubType, d.componentManufacturer, d.componentFlags,
            d.componentFlagsMask};
}

/// Answers a query about a registered component: out receives read(component), under the
/// registry lock.
template <class T, class Read>
OSStatus QueryComponent(AudioComponent c, T* out, Read read)
{
    if (!out)
        return paramErr;
    std::lock_guard<std::mutex> guard(RegistryLock());
    if (!Contains(Components(), c))
        return invalidComponentID;
    *out = read(*c);
    return noErr;
}

/// Takes a live instance out of the table and frees it.
void Forget(ComponentInstance ci)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto& list = Instances();
    auto it = std::find(list.begin(), list.end(), ci);
    if (it != list.end())
        list.erase(it);
    delete ci;
}

/// Asks a factory component's factory for an interface and opens it on the new instance inst,
/// which is in the table already. On failure the interface is closed; the caller forgets inst.
OSStatus OpenPlugIn(ComponentRecord* c, ComponentInstanceRecord* inst)
{
    const AudioComponentDescription d = ToAudio(c->description);
    AudioComponentPlugInInterface* plugIn = c->factory(&d);
    if (!plugIn || !plugIn->Open || !plugIn->Close)
        return invalidComponentID;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        inst->plugIn = plugIn;
    }
    const OSStatus r = plugIn->Open(plugIn, inst);
    if (r != noErr)
        plugIn->Close(plugIn);
    return r;
}

} // namespace

namespace standin
{

bool RouteTo(ComponentInstance ci, InstanceRoute& route)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    if (!LiveInstance(ci))
        return false;
    route.entry = ci->component->entry;
    route.storage = ci->storage;
    route.plugIn = ci->plugIn;
    return route.entry || route.plugIn;
}

ComponentResult SendBlock(const InstanceRoute& route, ComponentInstance ci, SInt16 what,
                          const std::vector<long>& args)
{
    std::vector<long> block(2 + args.size() + 1);
    auto* cp = reinterpret_cast<ComponentParameters*>(block.data());
    cp->flags = 0;
    cp->paramSize = static_cast<UInt8>(args.size() * sizeof(long));
    cp->what = what;
    long* slots = block.data() + offsetof(ComponentParameters, params) / sizeof(long);
    for (size_t i = 0; i < args.size(); ++i)
        slots[ArgumentSlot(i, args.size())] = args[i];
    slots[InstanceSlot(args.size())] = reinterpret_cast<long>(ci);
    return route.entry(cp, route.storage);
}

} // namespace standin

using namespace standin;

namespace
{

/// Opens an instance of a component of either kind.
OSStatus OpenInstance(Component aComponent, ComponentInstance* ci)
{
    if (!ci)
        return paramErr;
    *ci = nullptr;
    auto* inst = new ComponentInstanceRecord{aComponent, nullptr, nullptr};
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        if (!Contains(Components(), aComponent))
        {
            delete inst;
            return invalidComponentID;
        }
        Instances().push_back(inst);
    }
    // The component cannot be unregistered while it has an instance in the table.
    if (aComponent->factory)
    {
        const OSStatus result = OpenPlugIn(aComponent, inst);
        if (result != noErr)
        {
            Forget(inst);
            return result;
        }
    }
    else
    {
        InstanceRoute route;
        route.entry = aComponent->entry;
        const ComponentResult result =
            SendBlock(route, inst, kComponentOpenSelect, {reinterpret_cast<long>(inst)});
        if (result != noErr)
        {
            CloseComponent(inst);
            return result == badComponentSelector ? invalidComponentID : result;
        }
    }
    *ci = inst;
    return noErr;
}

} // namespace

extern "C" {

Component RegisterComponent(const ComponentDescription* cd, ComponentRoutineUPP componentEntryPoint,
                            SInt16, Handle, Handle, Handle)
{
    if (!cd || !componentEntryPoint)
        return nullptr;
    return Register(*cd, componentEntryPoint, nullptr, nullptr, 0);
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
    if (aComponent->name)
        CFRelease(aComponent->name);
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
    const ComponentRecord* c = ComponentOf(aComponent);
    if (!c)
        return invalidComponentID;
    if (cd)
        *cd = c->description;
    return noErr;
}

OSErr OpenAComponent(Component aComponent, ComponentInstance* ci)
{
    return static_cast<OSErr>(OpenInstance(aComponent, ci));
}

ComponentInstance OpenComponent(Component aComponent)
{
    ComponentInstance ci = nullptr;
    OpenInstance(aComponent, &ci);
    return ci;
}

OSErr CloseComponent(ComponentInstance aComponentInstance)
{
    InstanceRoute route;
    if (!RouteTo(aComponentInstance, route))
        return invalidComponentID;
    if (route.plugIn)
        route.plugIn->Close(route.plugIn);
    else
        SendBlock(route, aComponentInstance, kComponentCloseSelect,
                  {reinterpret_cast<long>(aComponentInstance)});
    Forget(aComponentInstance);
    return noErr;
}

Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    return LiveInstance(aComponentInstance) ? aComponentInstance->storage : nullptr;
}

void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    if (LiveInstance(aComponentInstance))
        aComponentInstance->storage = theStorage;
}

long ComponentFunctionImplemented(ComponentInstance ci, SInt16 ftnNumber)
{
    InstanceRoute route;
    if (!RouteTo(ci, route))
        return 0;
    if (!route.plugIn)
        return SendBlock(route, ci, kComponentCanDoSelect, {static_cast<long>(ftnNumber)});
    // A plug-in that has no CanDo of its own implements what its Lookup finds.
    if (CanDoCall::Find(route.plugIn))
        return CanDoCall::ToPlugIn(route.plugIn, ftnNumber);
    return route.plugIn->Lookup && route.plugIn->Lookup(ftnNumber) ? 1 : 0;
}

long GetComponentVersion(ComponentInstance ci)
{
    InstanceRoute route;
    if (!RouteTo(ci, route))
        return badComponentInstance;
    if (!route.plugIn)
        return SendBlock(route, ci, kComponentVersionSelect, {});
    if (VersionCall::Find(route.plugIn))
        return VersionCall::ToPlugIn(route.plugIn);
    // A plug-in that has no Version of its own has the version it was registered with.
    std::lock_guard<std::mutex> guard(RegistryLock());
    return LiveInstance(ci) ? static_cast<long>(ci->component->version)
                            : static_cast<long>(badComponentInstance);
}

ComponentResult CallComponentDispatch(ComponentParameters* cp)
{
    if (!cp)
        return paramErr;
    auto ci = FromSlot<ComponentInstance>(cp, InstanceSlot(cp->paramSize / sizeof(long)));
    InstanceRoute route;
    if (!RouteTo(ci, route))
        return badComponentInstance;
    if (route.plugIn)
        return SendBlockToPlugIn(route.plugIn, cp);
    return route.entry(cp, route.storage);
}

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory)
{
    if (!inDesc || !inFactory)
        return nullptr;
    return Register(FromAudio(*inDesc), nullptr, inFactory, inName, inVersion);
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent,
                                      const AudioComponentDescription* inDesc)
{
    if (!inDesc)
        return FindNextComponent(inComponent, nullptr);
    const ComponentDescription d = FromAudio(*inDesc);
    return FindNextComponent(inComponent, &d);
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                      AudioComponentDescription* outDesc)
{
    return QueryComponent(inComponent, outDesc,
                          [](const ComponentRecord& c) { return ToAudio(c.description); });
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion)
{
    return QueryComponent(inComponent, outVersion,
                          [](const ComponentRecord& c) { return c.version; });
}

OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName)
{
    return QueryComponent(inComponent, outName, [](const ComponentRecord& c) {
        if (c.name)
            CFRetain(c.name);
        return c.name;
    });
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance)
{
    return OpenInstance(inComponent, outInstance);
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance)
{
    return CloseComponent(inInstance);
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    return LiveInstance(inInstance) ? inInstance->component : nullptr;
}

} // extern "C"
