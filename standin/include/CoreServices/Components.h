// SPDX-License-Identifier: MIT
// The Component Manager: registered components, their instances, and the selector dispatch that
// carries every call to a component's entry function.
#pragma once

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef SInt32 ComponentResult;

typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;

struct ComponentDescription
{
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};
typedef struct ComponentDescription ComponentDescription;

/// The parameter block handed to a component's entry function: one long-sized slot per
/// argument, paramSize being their total size in bytes. In a 64-bit process the instance comes
/// first, in params[0], and the arguments follow in call order; in a 32-bit process the
/// arguments sit in reverse order and the instance follows in the slot after them.
struct ComponentParameters
{
    UInt8 flags;
    UInt8 paramSize;
    SInt16 what;
    UInt32 padding;
    long params[1];
};
typedef struct ComponentParameters ComponentParameters;

typedef ComponentResult (*ComponentRoutineProcPtr)(ComponentParameters* cp,
                                                   Handle componentStorage);
typedef ComponentRoutineProcPtr ComponentRoutineUPP;

enum
{
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
    kComponentRegisterSelect = -5,
    kComponentTargetSelect = -6,
    kComponentUnregisterSelect = -7,
};

enum
{
    invalidComponentID = -3000,
    badComponentInstance = (SInt32)0x80008001,
    badComponentSelector = (SInt32)0x80008002,
};

/// Registers an entry function under a description; returns null when entry or cd is null.
Component RegisterComponent(const ComponentDescription* cd, ComponentRoutineUPP componentEntryPoint,
                            SInt16 global, Handle componentName, Handle componentInfo,
                            Handle componentIcon);
OSErr UnregisterComponent(Component aComponent);
/// The next registered component after aComponent (null: from the start) matching looking; zero
/// fields of the description and mask bits match anything.
Component FindNextComponent(Component aComponent, const ComponentDescription* looking);
long CountComponents(const ComponentDescription* looking);
/// Accepts a component or one of its instances. Name, info and icon handles are not filled.
OSErr GetComponentInfo(Component aComponent, ComponentDescription* cd, Handle componentName,
                       Handle componentInfo, Handle componentIcon);
/// Creates an instance and calls the entry with the open selector; on failure the entry also
/// gets the close selector and the instance is destroyed.
OSErr OpenAComponent(Component aComponent, ComponentInstance* ci);
ComponentInstance OpenComponent(Component aComponent);
OSErr CloseComponent(ComponentInstance aComponentInstance);
Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance);
void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage);
long ComponentFunctionImplemented(ComponentInstance ci, SInt16 ftnNumber);
long GetComponentVersion(ComponentInstance ci);
/// Sends a filled parameter block to the entry of the instance found after its arguments.
ComponentResult CallComponentDispatch(ComponentParameters* cp);

#ifdef __cplusplus
}
#endif
