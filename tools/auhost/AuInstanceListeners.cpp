// SPDX-License-Identifier: MIT
// Notifications: property listeners and parameter events, recorded as AuEvents.
#include "AuInstance.h"

// The refCon is the this pointer passed in ListenToProperty; one Property event with id, scope and
// element is appended per notification, with the value left at its default.
void AuInstance::PropertyThunk(void* refCon, AudioUnit, AudioUnitPropertyID id,
                               AudioUnitScope scope, AudioUnitElement element)
{
    AuEvent e;
    e.kind = AuEvent::Kind::Property;
    e.id = id;
    e.scope = scope;
    e.element = element;
    static_cast<AuInstance*>(refCon)->mEvents.push_back(e);
}

// Each call appends id, so listening twice to one id leaves two entries in mListened; the
// destructor removes the listener once per entry.
void AuInstance::ListenToProperty(AudioUnitPropertyID id)
{
    AuCheck(AudioUnitAddPropertyListener(mUnit, id, PropertyThunk, this),
            "adding a property listener");
    mListened.push_back(id);
}

// The unit's listener is removed first; if that throws, mListened keeps the id. Only the first
// matching entry is erased, so a duplicated id needs one call per entry.
void AuInstance::StopListeningToProperty(AudioUnitPropertyID id)
{
    AuCheck(AudioUnitRemovePropertyListenerWithUserData(mUnit, id, PropertyThunk, this),
            "removing a property listener");
    for (size_t i = 0; i < mListened.size(); ++i)
        if (mListened[i] == id)
        {
            mListened.erase(mListened.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
}

// Only the three parameter event kinds are recorded; any other event type returns without
// appending. The value comes from the callback argument, and the host time is ignored.
void AuInstance::EventThunk(void* refCon, void*, const AudioUnitEvent* event, UInt64,
                            AudioUnitParameterValue value)
{
    AuEvent e;
    switch (event->mEventType)
    {
    case kAudioUnitEvent_ParameterValueChange:
        e.kind = AuEvent::Kind::ParameterValue;
        break;
    case kAudioUnitEvent_BeginParameterChangeGesture:
        e.kind = AuEvent::Kind::BeginGesture;
        break;
    case kAudioUnitEvent_EndParameterChangeGesture:
        e.kind = AuEvent::Kind::EndGesture;
        break;
    default:
        return;
    }
    e.id = event->mArgument.mParameter.mParameterID;
    e.scope = event->mArgument.mParameter.mScope;
    e.element = event->mArgument.mParameter.mElement;
    e.value = value;
    static_cast<AuInstance*>(refCon)->mEvents.push_back(e);
}

// A second call returns at once. Events are delivered through the current thread's run loop in the
// default mode, with zero granularity and interval, and are registered for any parameter at Global
// scope, element 0. If a registration throws, mEventListener is already set, so a later call
// returns early.
void AuInstance::ListenToParameterEvents()
{
    if (mEventListener)
        return;
    AuCheck(AUEventListenerCreate(EventThunk, this, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                                  0.0f, 0.0f, &mEventListener),
            "creating an event listener");
    for (AudioUnitEventType type :
         {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
          kAudioUnitEvent_EndParameterChangeGesture})
    {
        AudioUnitEvent e{};
        e.mEventType = type;
        e.mArgument.mParameter.mAudioUnit = mUnit;
        e.mArgument.mParameter.mParameterID = kAUParameterListener_AnyParameter;
        e.mArgument.mParameter.mScope = kAudioUnitScope_Global;
        e.mArgument.mParameter.mElement = 0;
        AuCheck(AUEventListenerAddEventType(mEventListener, this, &e),
                "registering for parameter events");
    }
}
