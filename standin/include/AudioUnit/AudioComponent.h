// SPDX-License-Identifier: MIT
// Audio components: a component registered with a factory function that hands out one plug-in
// interface per instance, and the registry calls a host uses to find and open components. The
// stand-in keeps one registry for these and for Component Manager components, so a component
// and an instance are the same records whichever interface registered or opened them.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreServices/Components.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef Component AudioComponent;
typedef ComponentInstance AudioComponentInstance;

/// What a component is: the same fields, in the same layout, as a component description.
struct AudioComponentDescription
{
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};
typedef struct AudioComponentDescription AudioComponentDescription;

/// A method of a plug-in: the interface record first, then the call's own arguments with their
/// own types. The registry turns a method into the exact type of its selector before calling it.
typedef OSStatus (*AudioComponentMethod)(void* self, ...);

/// The record a factory returns for one instance. Open receives the instance the host will
/// know; Close ends the instance and the record (it is called once, also after a failed Open).
/// Lookup gives the method of a selector, or null for a selector the plug-in does not answer.
struct AudioComponentPlugInInterface
{
    OSStatus (*Open)(void* self, AudioComponentInstance mInstance);
    OSStatus (*Close)(void* self);
    AudioComponentMethod (*Lookup)(SInt16 selector);
    void* reserved;
};
typedef struct AudioComponentPlugInInterface AudioComponentPlugInInterface;

typedef AudioComponentPlugInInterface* (*AudioComponentFactoryFunction)(
    const AudioComponentDescription* inDesc);

/// Registers a factory under a description, with a name (retained; may be null) and a version;
/// returns null when desc or factory is null.
AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory);
/// The next component after inComponent (null: from the start) matching inDesc (null: any);
/// components of both kinds are found.
AudioComponent AudioComponentFindNext(AudioComponent inComponent,
                                      const AudioComponentDescription* inDesc);
OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                      AudioComponentDescription* outDesc);
/// The registered version (0 for a Component Manager component).
OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion);
/// A reference the caller owns to the registered name; null when none was given.
OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName);
/// Opens an instance of a component of either kind: a factory component's factory is asked for
/// an interface and its Open is called with the new instance.
OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance);
/// Closes an instance of either kind.
OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance);
AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance);

#ifdef __cplusplus
}
#endif
