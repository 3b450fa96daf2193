// SPDX-License-Identifier: MIT
// Parameter and property event listeners, delivered synchronously on the notifying thread.
#include <AudioToolbox/AudioUnitUtilities.h>

#include <mutex>
#include <vector>

// The object behind an AUEventListenerRef: its callback, the callback's context, and the (object,
// event) pairs it asked to hear.
struct AUListenerBase
{
    AUEventListenerProc proc;
    void* refCon;
    struct Registration
    {
        void* object;
        AudioUnitEvent event;
    };
    // Duplicates are kept, and each one gets its own delivery.
    std::vector<Registration> registrations;
};

namespace
{

// Function-local statics are built on first use, so a call made during static initialisation finds
// them ready.
std::mutex& ListenerLock()
{
    static std::mutex m;
    return m;
}

// Each listener created and not yet disposed; read and changed only while ListenerLock is held.
std::vector<AUListenerBase*>& Listeners()
{
    static std::vector<AUListenerBase*> list;
    return list;
}

bool IsParameterEvent(AudioUnitEventType t)
{
    return t == kAudioUnitEvent_ParameterValueChange ||
           t == kAudioUnitEvent_BeginParameterChangeGesture ||
           t == kAudioUnitEvent_EndParameterChangeGesture;
}

/// Whether a registration (want) covers a posted event (got).
bool Covers(const AudioUnitEvent& want, const AudioUnitEvent& got)
{
    if (want.mEventType != got.mEventType)
        return false;
    if (IsParameterEvent(got.mEventType))
    {
        const AudioUnitParameter& w = want.mArgument.mParameter;
        const AudioUnitParameter& g = got.mArgument.mParameter;
        // A registration for kAUParameterListener_AnyParameter matches every parameter ID, but a
        // posted event with that ID matches only a registration that has it too.
        return w.mAudioUnit == g.mAudioUnit &&
               (w.mParameterID == kAUParameterListener_AnyParameter ||
                w.mParameterID == g.mParameterID) &&
               w.mScope == g.mScope && w.mElement == g.mElement;
    }
    const AudioUnitProperty& w = want.mArgument.mProperty;
    const AudioUnitProperty& g = got.mArgument.mProperty;
    return w.mAudioUnit == g.mAudioUnit && w.mPropertyID == g.mPropertyID && w.mScope == g.mScope &&
           w.mElement == g.mElement;
}

bool SameRegistration(const AUListenerBase::Registration& r, void* object, const AudioUnitEvent& e)
{
    // Covers is checked both ways so that a wildcard is removed only by a wildcard; a registration
    // for any parameter is not removed by an event for parameter 5, since Covers(event for 5,
    // wildcard) is false.
    return r.object == object && Covers(r.event, e) && Covers(e, r.event);
}

// Checks a handle before it is dereferenced; the caller holds ListenerLock.
bool IsLive(AUEventListenerRef l)
{
    for (AUListenerBase* x : Listeners())
        if (x == l)
            return true;
    return false;
}

} // namespace

extern "C" {

// The run loop, mode and the two Float32 arguments are ignored, because delivery happens
// synchronously in AUEventListenerNotify.
OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inCallbackRefCon, CFRunLoopRef,
                               CFStringRef, Float32, Float32, AUEventListenerRef* outListener)
{
    if (!inProc || !outListener)
        return paramErr;
    // Freed only by AUListenerDispose.
    auto* l = new AUListenerBase{inProc, inCallbackRefCon, {}};
    std::lock_guard<std::mutex> guard(ListenerLock());
    Listeners().push_back(l);
    *outListener = l;
    return noErr;
}

OSStatus AUListenerDispose(AUEventListenerRef inListener)
{
    std::lock_guard<std::mutex> guard(ListenerLock());
    auto& list = Listeners();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == inListener)
        {
            list.erase(list.begin() + static_cast<ptrdiff_t>(i));
            delete inListener;
            return noErr;
        }
    // An unknown or already disposed handle is neither freed nor changed.
    return paramErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                     const AudioUnitEvent* inEvent)
{
    if (!inEvent)
        return paramErr;
    std::lock_guard<std::mutex> guard(ListenerLock());
    // A disposed or unknown handle is refused before its registrations are touched.
    if (!IsLive(inListener))
        return paramErr;
    inListener->registrations.push_back({inObject, *inEvent});
    return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject,
                                        const AudioUnitEvent* inEvent)
{
    if (!inEvent)
        return paramErr;
    std::lock_guard<std::mutex> guard(ListenerLock());
    if (!IsLive(inListener))
        return paramErr;
    auto& regs = inListener->registrations;
    // Only the first matching registration is removed; duplicates stay.
    for (size_t i = 0; i < regs.size(); ++i)
        if (SameRegistration(regs[i], inObject, *inEvent))
        {
            regs.erase(regs.begin() + static_cast<ptrdiff_t>(i));
            return noErr;
        }
    return paramErr;
}

OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent)
{
    if (!inEvent)
        return paramErr;
    // proc, refCon and object are copied so that the callbacks can run after the lock is released.
    struct Delivery
    {
        AUEventListenerProc proc;
        void* refCon;
        void* object;
    };
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> guard(ListenerLock());
        for (AUListenerBase* l : Listeners())
        {
            // The sending listener does not hear its own event.
            if (l == inSendingListener)
                continue;
            // A null sending object excludes nothing; otherwise, registrations made for the
            // sending object are skipped.
            for (auto& r : l->registrations)
                if ((!inSendingObject || r.object != inSendingObject) && Covers(r.event, *inEvent))
                    deliveries.push_back({l->proc, l->refCon, r.object});
        }
    }
    // Read once and shared by every delivery; it stays 0 for other event types and when the read
    // fails.
    AudioUnitParameterValue value = 0;
    if (inEvent->mEventType == kAudioUnitEvent_ParameterValueChange && !deliveries.empty())
    {
        const AudioUnitParameter& p = inEvent->mArgument.mParameter;
        if (AudioUnitGetParameter(p.mAudioUnit, p.mParameterID, p.mScope, p.mElement, &value) !=
            noErr)
            value = 0;
    }
    // Delivered outside the lock: a listener may add or remove registrations.
    for (auto& d : deliveries)
        d.proc(d.refCon, d.object, inEvent, 0, value);
    // Success even when no registration matched.
    return noErr;
}

} // extern "C"
