// SPDX-License-Identifier: MIT
// Class-info state and presets.
#include "Validator.h"

#include "AuCfText.h"

namespace
{

// Values follow ParameterList order, so two results compare element by element only while that
// order stays the same.
std::vector<float> AllValues(AuInstance& unit)
{
    std::vector<float> values;
    for (AudioUnitParameterID id : unit.ParameterList())
        values.push_back(unit.GetParameter(id));
    return values;
}

} // namespace

void Validator::CheckClassInfo()
{
    // Every parameter is set a quarter of the way into its range before the state is saved.
    AuInstance unit(mBundle.GetComponent());
    // A state of values inside every range, so that restoring it cannot move a value.
    for (const AuParameterInfo& p : unit.GetAllParameterInfo())
        unit.SetParameter(p.id, p.minValue + 0.25f * (p.maxValue - p.minValue));
    AuClassInfo saved = unit.GetClassInfo();
    const AudioComponentDescription& d = mBundle.Description();
    Check(saved.type == d.componentType && saved.subtype == d.componentSubType &&
              saved.manufacturer == d.componentManufacturer,
          "class info names this component");
    Check(static_cast<UInt32>(saved.version) == mBundle.Version(),
          "class info holds the component version", std::to_string(saved.version));
    Check(saved.hasData && !saved.data.empty(), "class info holds the state data");

    // A snapshot of the values the saved state should bring back.
    std::vector<float> before = AllValues(unit);
    // Every parameter is moved to its maximum, so the new state should differ from the saved one.
    for (const AuParameterInfo& p : unit.GetAllParameterInfo())
        unit.SetParameter(p.id, p.maxValue);
    AuClassInfo changed = unit.GetClassInfo();
    Check(changed.data != saved.data, "changed parameters change the state data");
    OSStatus r = unit.TrySetClassInfo(saved);
    AuClassInfo restored = unit.GetClassInfo();
    Check(r == noErr && restored.data == saved.data && AllValues(unit) == before,
          "restoring saved class info gives back the state byte for byte", StatusText(r));

    // Refused dictionaries leave the state alone.
    unit.SetClassInfo(changed);
    // good is the dictionary of the changed state. Each entry below is good with one key replaced,
    // or removed for the entries with a null value.
    CFDictionaryRef good = unit.CopyClassInfoDictionary();
    // XOR with a non-zero mask always gives a value different from the real subtype.
    SInt32 otherSubtype = static_cast<SInt32>(d.componentSubType ^ 0x01010101);
    CFNumberRef wrongSubtype =
        CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &otherSubtype);
    CFStringRef notData = AuCfString("not data");
    // A text value under the type key, where a number is expected.
    CFStringRef notNumber = AuCfString("aufx");
    struct BadDict
    {
        const char* name;
        const char* key;
        CFTypeRef value;
    };
    const BadDict bad[] = {
        {"of another component", kAUPresetSubtypeKey, wrongSubtype},
        {"without a name", kAUPresetNameKey, nullptr},
        {"without a version", kAUPresetVersionKey, nullptr},
        {"without data", kAUPresetDataKey, nullptr},
        {"whose data is text", kAUPresetDataKey, notData},
        {"whose type is text", kAUPresetTypeKey, notNumber},
        {"whose name is a number", kAUPresetNameKey, wrongSubtype},
    };
    for (const BadDict& b : bad)
    {
        CFDictionaryRef dict = AuCfDictionaryWith(good, b.key, b.value);
        // The state chunk before the attempt, so a refused dictionary that still changed the state
        // is caught.
        std::vector<uint8_t> stateBefore = unit.GetStateChunk();
        r = unit.TrySetClassInfoDictionary(dict);
        // Each variant dictionary is created here and released right after its attempt.
        CFRelease(dict);
        bool kept = unit.GetStateChunk() == stateBefore;
        Check(r == kAudioUnitErr_InvalidPropertyValue && kept,
              std::string("a class-info dictionary ") + b.name + " is refused",
              StatusText(r) + (kept ? "" : ", state changed"));
    }
    // The values are released only after the loop, because the table entries point at them.
    CFRelease(wrongSubtype);
    CFRelease(notData);
    CFRelease(notNumber);
    CFRelease(good);
    CFStringRef text = AuCfString("not a dictionary");
    // A CFString passed where the class-info property expects a dictionary reference, with the
    // size of a pointer.
    r = AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                             &text, sizeof text);
    CFRelease(text);
    Check(r == kAudioUnitErr_InvalidPropertyValue, "class info that is not a dictionary is refused",
          StatusText(r));

    // State moves between instances.
    AuInstance other(mBundle.GetComponent());
    // A fresh instance takes the changed state chunk and must report the same bytes back.
    other.SetStateChunk(changed.data);
    Check(other.GetStateChunk() == changed.data, "state carried to a second instance");
}

void Validator::CheckPresets()
{
    AuInstance unit(mBundle.GetComponent());
    auto presets = unit.FactoryPresets();
    Check(!presets.empty(), "the unit has factory presets");
    bool numbered = true;
    // Preset i must have number i and a non-empty name.
    for (size_t i = 0; i < presets.size(); ++i)
        numbered =
            numbered && presets[i].first == static_cast<SInt32>(i) && !presets[i].second.empty();
    Check(numbered, "factory presets are numbered from 0 and named");
    auto current = unit.CurrentPreset();
    // !presets.empty() guards the read of presets[0].
    Check(current.first == 0 && !presets.empty() && current.second == presets[0].second,
          "the current preset is preset 0", current.second);

    OSStatus r = unit.TrySetCurrentPreset(0);
    // The values preset 0 sets.
    std::vector<float> preset0 = AllValues(unit);
    for (const AuParameterInfo& p : unit.GetAllParameterInfo())
        unit.SetParameter(p.id, p.maxValue);
    // After every parameter has moved to its maximum, choosing preset 0 again must bring back
    // exactly the values captured above.
    r = unit.TrySetCurrentPreset(0);
    Check(r == noErr && AllValues(unit) == preset0, "choosing preset 0 restores its values",
          StatusText(r));
    for (const AuParameterInfo& p : unit.GetAllParameterInfo())
        unit.SetParameter(p.id, p.minValue);
    std::vector<float> changed = AllValues(unit);
    // A number five past the last preset must succeed, change no value and leave the current
    // preset at 0.
    r = unit.TrySetCurrentPreset(static_cast<SInt32>(presets.size()) + 5);
    Check(r == noErr && AllValues(unit) == changed && unit.CurrentPreset().first == 0,
          "a preset number that does not exist changes nothing", StatusText(r));
    // Preset -1 must likewise succeed without changing any value.
    r = unit.TrySetCurrentPreset(-1);
    Check(r == noErr && AllValues(unit) == changed, "preset -1 changes nothing", StatusText(r));
}
