// SPDX-License-Identifier: MIT
// The bundle, open and close, component selectors, the property table and property listeners.
#include "Validator.h"

#include "AuPutInstance.h"
#include "AuReleaseParameterNames.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>

// The decimal status, used in every detail message.
std::string StatusText(OSStatus status)
{
    return "status " + std::to_string(status);
}

namespace
{

/// What a property read hands the caller that the caller must release.
enum class Owned
{
    Nothing,
    Object,     // a CoreFoundation object at the start of the data
    PresetName, // the name of an AUPreset
    ParamName,  // the name string of a parameter info record
};

// One expected answer of the property table: the size GetPropertyInfo must report, its writable
// flag and what the answer hands the caller.
struct PropertyRow
{
    const char* name;
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    AudioUnitElement element;
    // With no parameters the ParameterList row has size 0.
    UInt32 size; // 0: the size depends on the unit (counted separately)
    bool writable;
    Owned owned;
};

/// True when the first size bytes of data all still hold the fill the host put there: the unit
/// reported success without writing its answer.
bool Unfilled(const std::vector<uint8_t>& data, size_t size, uint8_t fill)
{
    // Only the first size bytes are checked, and never beyond data.
    for (size_t i = 0; i < size && i < data.size(); ++i)
        if (data[i] != fill)
            return false;
    // A zero size never counts as unfilled, since there was nothing to fill.
    return size > 0;
}

/// Releases what a successful read handed over. Only called on answers the unit wrote: a
/// pointer left as the host's fill pattern is no object and must never be released.
void ReleaseOwned(Owned owned, const std::vector<uint8_t>& data)
{
    // The first pointer-sized bytes of the answer are a CoreFoundation reference.
    if (owned == Owned::Object)
    {
        CFTypeRef obj = nullptr;
        // memcpy because the byte buffer has no pointer alignment.
        std::memcpy(&obj, data.data(), sizeof obj);
        if (obj)
            CFRelease(obj);
    }
    else if (owned == Owned::PresetName)
    {
        // The answer is an AUPreset; only its name is released.
        AUPreset p{};
        std::memcpy(&p, data.data(), sizeof p);
        if (p.presetName)
            CFRelease(p.presetName);
    }
    else if (owned == Owned::ParamName)
    {
        AudioUnitParameterInfo info{};
        std::memcpy(&info, data.data(), sizeof info);
        // The flags in the copied record decide what is released.
        AuReleaseParameterNames(info);
    }
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // Any successful stat counts, directories included.
    return ::stat(path.c_str(), &st) == 0;
}

// One call count per property id below 64, reached by CountingListener through its refCon;
// CheckListeners zeroes it before use.
int gListenerCalls[64];

void CountingListener(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope,
                      AudioUnitElement)
{
    auto* calls = static_cast<int*>(refCon);
    // Ids of 64 and above are ignored, so the array stays in bounds.
    if (id < 64)
        ++calls[id];
}

} // namespace

const std::vector<double>& Validator::Rates()
{
    // Built once, on the first call.
    static const std::vector<double> rates = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
    return rates;
}

const std::vector<UInt32>& Validator::BlockSizes()
{
    static const std::vector<UInt32> sizes = {1, 64, 137, 512, 4096};
    return sizes;
}

// Runs one check body; an exception becomes a failed check named after the section, and Run goes
// on with the next section.
void Validator::Section(const char* name, void (Validator::*body)())
{
    try
    {
        (this->*body)();
    }
    catch (const std::exception& e)
    {
        mReport.Fail(name, std::string("stopped: ") + e.what());
    }
}

// An exception ends only its own section, so every section here runs whatever happened before it.
void Validator::Run()
{
    Section("bundle", &Validator::CheckBundle);
    Section("open and close", &Validator::CheckOpenClose);
    Section("selectors", &Validator::CheckSelectors);
    Section("properties", &Validator::CheckProperties);
    Section("property writes", &Validator::CheckPropertyWrites);
    Section("parameters", &Validator::CheckParameters);
    Section("parameter values", &Validator::CheckParameterValues);
    Section("channel configurations", &Validator::CheckChannelConfigurations);
    Section("latency", &Validator::CheckLatency);
    Section("rendering", &Validator::CheckRendering);
    Section("frame limit", &Validator::CheckFrameLimit);
    Section("input pulling", &Validator::CheckPullOnce);
    Section("bypass", &Validator::CheckBypass);
    Section("class info", &Validator::CheckClassInfo);
    Section("presets", &Validator::CheckPresets);
    Section("property listeners", &Validator::CheckListeners);
    Section("missing input", &Validator::CheckMissingInput);
    Section("listeners read back", &Validator::CheckListenersReadNewValues);
    Section("formats", &Validator::CheckFormats);
    Section("short state", &Validator::CheckShortState);
    Section("default state", &Validator::CheckDefaultState);
    Section("parameter ranges", &Validator::CheckParameterRanges);
    Section("parameter changes", &Validator::CheckParameterChanges);
    Section("values survive", &Validator::CheckValuesSurvive);
    Section("stream timing", &Validator::CheckStreamTiming);
    Section("silence and reset", &Validator::CheckSilenceAndReset);
    Section("non-finite input", &Validator::CheckNonFiniteInput);
}

// Format and frame limit are set before Initialize; input and output get the same channel count.
std::unique_ptr<AuInstance> Validator::OpenReady(double rate, UInt32 channels, UInt32 maxFrames)
{
    auto unit = std::make_unique<AuInstance>(mBundle.GetComponent());
    unit->SetFormat(rate, channels, channels);
    unit->SetMaxFramesPerSlice(maxFrames);
    unit->Initialize();
    return unit;
}

void Validator::CheckBundle()
{
    const AudioComponentDescription& d = mBundle.Description();
    // Checks the bundle's identifier as read from its Info.plist.
    Check(!mBundle.Identifier().empty(), "bundle identifier is set",
          "Info.plist has no CFBundleIdentifier");
    Check(d.componentType == kAudioUnitType_Effect, "component type is aufx",
          "type " + FourCCToString(d.componentType));
    // The file is looked for under the bundle's Resources path.
    Check(FileExists(mBundle.ResourcesPath() + "/dummy.txt"), "Resources holds dummy.txt",
          mBundle.ResourcesPath() + "/dummy.txt missing");
    AuInstance unit(mBundle.GetComponent());
    // The version is asked of an open instance.
    long version = GetComponentVersion(unit.Unit());
    // Cast to UInt32, so a negative long is compared as its bit pattern.
    Check(static_cast<UInt32>(version) == mBundle.Version(),
          "component version equals the bundle's description",
          std::to_string(version) + " vs " + std::to_string(mBundle.Version()));
    ComponentDescription got{};
    // The instance is passed as a Component, so the unit must answer component information for an
    // instance too.
    Check(GetComponentInfo(reinterpret_cast<Component>(unit.Unit()), &got, nullptr, nullptr,
                           nullptr) == noErr &&
              got.componentSubType == d.componentSubType &&
              got.componentManufacturer == d.componentManufacturer,
          "component information of an instance", "codes differ");
}

void Validator::CheckOpenClose()
{
    bool ok = true;
    std::string detail;
    // Ten instances, each initialised and uninitialised three times; the first failure ends both
    // loops and keeps its round in detail.
    for (int i = 0; i < 10 && ok; ++i)
    {
        AuInstance unit(mBundle.GetComponent());
        unit.SetFormat(44100.0, 2, 2);
        for (int k = 0; k < 3 && ok; ++k)
        {
            OSStatus s = unit.TryInitialize();
            // Uninitialise runs even when initialise failed, and both statuses go into detail.
            OSStatus u = AudioUnitUninitialize(unit.Unit());
            if (s != noErr || u != noErr)
            {
                ok = false;
                detail = "round " + std::to_string(i) + ": " + StatusText(s) + ", " + StatusText(u);
            }
        }
    }
    Check(ok, "open, initialise, uninitialise and close ten times", detail);

    AuInstance a(mBundle.GetComponent());
    AuInstance b(mBundle.GetComponent());
    // Parameter 0 of a goes to its maximum, and b must still report its default; this needs at
    // least one parameter.
    a.SetParameter(0, a.GetParameterInfo(0).maxValue);
    Check(b.GetParameter(0) == b.GetParameterInfo(0).defaultValue,
          "two open instances keep separate parameters", "a change in one reached the other");
    {
        // c is destroyed at the end of this block while still initialised.
        AuInstance c(mBundle.GetComponent());
        c.Initialize();
        // Closed while initialised: the unit must uninitialise on its own.
    }
    auto after = OpenReady(44100.0, 2, 512);
    std::vector<float> left(512), right(512);
    float* outs[2] = {left.data(), right.data()};
    // One block of 512 frames in two channels at sample time 0.
    OSStatus rendered = after->TryRender(outs, 2, 512, 0.0);
    Check(rendered == noErr, "a unit opened after one was closed while initialised renders",
          StatusText(rendered));
}

void Validator::CheckSelectors()
{
    AuInstance unit(mBundle.GetComponent());
    struct CanDoCase
    {
        SInt16 selector;
        long expected;
    };
    // An expected 1 means the selector is implemented, 0 that it is not.
    const CanDoCase cases[] = {
        {kAudioUnitInitializeSelect, 1},
        {kAudioUnitUninitializeSelect, 1},
        {kAudioUnitGetPropertyInfoSelect, 1},
        {kAudioUnitGetPropertySelect, 1},
        {kAudioUnitSetPropertySelect, 1},
        {kAudioUnitGetParameterSelect, 1},
        {kAudioUnitSetParameterSelect, 1},
        {kAudioUnitResetSelect, 1},
        {kAudioUnitAddPropertyListenerSelect, 1},
        {kAudioUnitRemovePropertyListenerSelect, 1},
        {kAudioUnitRenderSelect, 1},
        {kAudioUnitAddRenderNotifySelect, 1},
        {kAudioUnitRemoveRenderNotifySelect, 1},
        {kAudioUnitScheduleParametersSelect, 1},
        {8, 0},
        {kAudioUnitComplexRenderSelect, 0},
        {kAudioUnitProcessSelect, 0},
        {kMusicDeviceMIDIEventSelect, 0},
    };
    std::string wrong;
    // Compared exactly, so any nonzero answer other than 1 counts as wrong.
    for (const CanDoCase& c : cases)
        if (ComponentFunctionImplemented(unit.Unit(), c.selector) != c.expected)
            wrong += " " + std::to_string(c.selector);
    Check(wrong.empty(), "CanDo answers the selectors the unit implements", "wrong for" + wrong);

    // An unknown selector sent through a raw parameter block.
    long block[4] = {};
    // Four zeroed longs hold the block's header and the instance slot of a call with no arguments.
    auto* cp = reinterpret_cast<ComponentParameters*>(block);
    cp->what = 0x7F;
    // With no arguments AuPutInstance puts the instance at params[0] in both process widths, since
    // paramSize / sizeof(long) is 0.
    cp->paramSize = 0;
    AuPutInstance(cp, unit.Unit());
    OSStatus r = CallComponentDispatch(cp);
    Check(r == badComponentSelector, "unknown selector gives badComponentSelector", StatusText(r));
    // After the unknown selector an ordinary call must still succeed.
    r = AudioUnitReset(unit.Unit(), kAudioUnitScope_Global, 0);
    Check(r == noErr, "reset", StatusText(r));
}

void Validator::CheckProperties()
{
    AuInstance unit(mBundle.GetComponent());
    // Sets the expected ParameterList size, 4 bytes per id.
    const UInt32 nParams = static_cast<UInt32>(unit.ParameterList().size());
    // Sizes are the answer's byte size on this platform, e.g. 40 for an
    // AudioStreamBasicDescription.
    const PropertyRow rows[] = {
        {"ClassInfo", kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, 8, true,
         Owned::Object},
        {"MakeConnection", kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, 16, true,
         Owned::Nothing},
        {"SampleRate", kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, 8, true,
         Owned::Nothing},
        {"ParameterList", kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, 4 * nParams,
         false, Owned::Nothing},
        {"ParameterInfo", kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 0, 104, false,
         Owned::ParamName},
        {"FastDispatch", kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global,
         kAudioUnitRenderSelect, 8, false, Owned::Nothing},
        {"StreamFormat input", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, 40, true,
         Owned::Nothing},
        {"StreamFormat output", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, 40,
         true, Owned::Nothing},
        {"ElementCount", kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, 4, false,
         Owned::Nothing},
        {"Latency", kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, 8, false,
         Owned::Nothing},
        {"MaximumFramesPerSlice", kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
         0, 4, true, Owned::Nothing},
        {"TailTime", kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, 8, false,
         Owned::Nothing},
        {"BypassEffect", kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, 4, true,
         Owned::Nothing},
        {"LastRenderError", kAudioUnitProperty_LastRenderError, kAudioUnitScope_Global, 0, 4, false,
         Owned::Nothing},
        {"SetRenderCallback", kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, 16,
         true, Owned::Nothing},
        {"FactoryPresets", kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, 8, false,
         Owned::Object},
        {"HostCallbacks", kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, 32, true,
         Owned::Nothing},
        {"CurrentPreset", kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, 16, true,
         Owned::PresetName},
        {"PresentPreset", kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, 16, true,
         Owned::PresetName},
        {"ElementName output", kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 0, 8, false,
         Owned::Object},
    };
    for (const PropertyRow& row : rows)
    {
        const std::string name = std::string("property ") + row.name;
        UInt32 size = 0;
        Boolean writable = false;
        OSStatus info =
            AudioUnitGetPropertyInfo(unit.Unit(), row.id, row.scope, row.element, &size, &writable);
        // Element names are answered only with data.
        bool infoOk = row.id == kAudioUnitProperty_ElementName
                          ? info == kAudioUnitErr_InvalidProperty
                          : info == noErr && size == row.size && (writable != 0) == row.writable;
        // 16 spare bytes of 0xAB after the answer show any write beyond the size the host offered.
        std::vector<uint8_t> buffer(row.size + 16, 0xAB);
        // The host offers exactly the expected size.
        UInt32 ioSize = row.size;
        OSStatus get = AudioUnitGetProperty(unit.Unit(), row.id, row.scope, row.element,
                                            buffer.data(), &ioSize);
        bool guardKept = true;
        for (size_t i = row.size; i < buffer.size(); ++i)
            guardKept = guardKept && buffer[i] == 0xAB;
        // Answers that hand over an object must be written; some write-mostly properties
        // (connections, callbacks) may be read back as nothing.
        const bool unfilled =
            get == noErr && row.owned != Owned::Nothing && Unfilled(buffer, row.size, 0xAB);
        // Released only when the unit succeeded and wrote its answer, so the fill pattern is never
        // taken for an object.
        if (get == noErr && !unfilled)
            ReleaseOwned(row.owned, buffer);
        Check(infoOk && get == noErr && ioSize == row.size && guardKept && !unfilled, name,
              "info " + StatusText(info) + " size " + std::to_string(size) + " writable " +
                  std::to_string(writable) + ", get " + StatusText(get) + " size " +
                  std::to_string(ioSize) + (guardKept ? "" : ", wrote past the buffer") +
                  (unfilled ? ", reported success but left the answer unfilled" : ""));
        // A zero-size row has no one-byte-short case, and row.size - 1 would wrap.
        if (row.size == 0)
            continue;
        // One byte short: refused, nothing written.
        std::vector<uint8_t> small(row.size + 16, 0xCD);
        // One byte less than the answer needs.
        UInt32 smallSize = row.size - 1;
        OSStatus shortGet = AudioUnitGetProperty(unit.Unit(), row.id, row.scope, row.element,
                                                 small.data(), &smallSize);
        // Every byte, the first row.size - 1 included, must still hold the fill.
        bool untouched = true;
        for (uint8_t b : small)
            untouched = untouched && b == 0xCD;
        // A unit that answers into a buffer too small for the answer has broken the contract;
        // what it wrote there is not trusted enough to release (at worst it leaks).
        Check(shortGet == kAudioUnitErr_InvalidPropertyValue && untouched,
              name + " refuses a buffer one byte short",
              StatusText(shortGet) + (untouched ? "" : ", wrote into the buffer"));
    }

    struct ErrorRow
    {
        const char* name;
        AudioUnitPropertyID id;
        AudioUnitScope scope;
        AudioUnitElement element;
        OSStatus expected;
    };
    // Each probe expects one exact status.
    const ErrorRow errors[] = {
        {"unknown property 6", kAudioUnitProperty_CPULoad, kAudioUnitScope_Global, 0,
         kAudioUnitErr_InvalidProperty},
        {"unknown property 4711", 4711, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty},
        {"AudioChannelLayout", kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Output, 0,
         kAudioUnitErr_InvalidPropertyValue},
        {"ParameterInfo past the last parameter", kAudioUnitProperty_ParameterInfo,
         kAudioUnitScope_Global, nParams, kAudioUnitErr_InvalidElement},
        {"ParameterInfo in the input scope", kAudioUnitProperty_ParameterInfo,
         kAudioUnitScope_Input, 0, kAudioUnitErr_InvalidProperty},
        {"FastDispatch of selector 3", kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global, 3,
         kAudioUnitErr_InvalidElement},
        {"StreamFormat of input bus 5", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 5,
         kAudioUnitErr_InvalidProperty},
        {"Latency in the output scope", kAudioUnitProperty_Latency, kAudioUnitScope_Output, 0,
         kAudioUnitErr_InvalidProperty},
        {"ElementName in the global scope", kAudioUnitProperty_ElementName, kAudioUnitScope_Global,
         0, kAudioUnitErr_InvalidScope},
        {"ElementName of input bus 2", kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 2,
         kAudioUnitErr_InvalidElement},
        {"SetRenderCallback of input bus 3", kAudioUnitProperty_SetRenderCallback,
         kAudioUnitScope_Input, 3, kAudioUnitErr_InvalidProperty},
        {"InstrumentCount of an effect", kMusicDeviceProperty_InstrumentCount,
         kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty},
    };
    for (const ErrorRow& e : errors)
    {
        // A zeroed 256-byte buffer is large enough for any of these answers, so only property,
        // scope or element can cause the error.
        uint8_t buffer[256] = {};
        UInt32 size = sizeof buffer;
        OSStatus r = AudioUnitGetProperty(unit.Unit(), e.id, e.scope, e.element, buffer, &size);
        Check(r == e.expected, std::string("property error: ") + e.name,
              StatusText(r) + ", expected " + StatusText(e.expected));
    }

    // The read's status is not checked; on failure count stays 0 and the check fails.
    UInt32 count = 0;
    UInt32 size = sizeof count;
    AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0,
                         &count, &size);
    Check(count == 1, "an effect has one output bus", std::to_string(count));
    // Read with data, the only way the table expects ElementName to be answered.
    CFStringRef name = nullptr;
    size = sizeof name;
    OSStatus r = AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ElementName,
                                      kAudioUnitScope_Input, 0, &name, &size);
    Check(r == noErr && name && CFStringGetLength(name) > 0, "input bus 0 has a name",
          StatusText(r));
    // The caller releases the name only after a successful read.
    if (r == noErr && name)
        CFRelease(name);
    // Read on an instance whose format was never set, so the unit needs a default output format.
    Check(unit.GetChannels(kAudioUnitScope_Output, 0) > 0, "output format has channels",
          "no channels before any format was set");
    Check(unit.TailSeconds() >= 0.0, "tail time is not negative");
}

void Validator::CheckPropertyWrites()
{
    AuInstance unit(mBundle.GetComponent());
    // A known rate set first, so each refused write can be checked against it.
    unit.SetSampleRate(48000.0);
    struct RateCase
    {
        const char* name;
        double rate;
    };
    // NaN, infinite, zero, negative and 1e7.
    const RateCase refused[] = {{"NaN", std::nan("")},
                                {"infinite", HUGE_VAL},
                                {"zero", 0.0},
                                {"negative", -44100.0},
                                {"10 MHz", 1e7}};
    for (const RateCase& c : refused)
    {
        Float64 rate = c.rate;
        OSStatus r = AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_SampleRate,
                                          kAudioUnitScope_Global, 0, &rate, sizeof rate);
        Float64 now = 0;
        UInt32 size = sizeof now;
        AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0,
                             &now, &size);
        // Needs both a refusal and an unchanged rate; a unit that stores the value and then
        // returns an error fails.
        Check(r != noErr && now == 48000.0,
              std::string("a sample rate of ") + c.name + " is refused and the rate kept",
              StatusText(r) + ", rate now " + std::to_string(now));
    }
    struct ShortWrite
    {
        const char* name;
        AudioUnitPropertyID id;
        AudioUnitScope scope;
        UInt32 size;
    };
    // Each size is less than the property's data needs, and the data is zeroed, so only the size
    // is wrong.
    const ShortWrite shortWrites[] = {
        {"SampleRate", kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 4},
        {"StreamFormat", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 20},
        {"MaximumFramesPerSlice", kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
         2},
        {"ClassInfo", kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 4},
        {"SetRenderCallback", kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 8},
        {"MakeConnection", kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 8},
        {"BypassEffect", kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 1},
        {"HostCallbacks", kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 16},
        {"PresentPreset", kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 4},
    };
    for (const ShortWrite& w : shortWrites)
    {
        uint8_t data[64] = {};
        // 64 zeroed bytes at element 0; only w.size bytes are offered.
        OSStatus r = AudioUnitSetProperty(unit.Unit(), w.id, w.scope, 0, data, w.size);
        Check(r == kAudioUnitErr_InvalidPropertyValue,
              std::string("setting ") + w.name + " with too little data is refused", StatusText(r));
    }
    // Zero frames per slice must be refused.
    UInt32 frames = 0;
    OSStatus r = AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_MaximumFramesPerSlice,
                                      kAudioUnitScope_Global, 0, &frames, sizeof frames);
    Check(r != noErr && unit.GetMaxFramesPerSlice() > 0, "zero frames per slice is refused",
          StatusText(r));
    UInt32 readOnly = 0;
    // Only the exact InvalidProperty status passes for the read-only Latency.
    r = AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0,
                             &readOnly, sizeof readOnly);
    Check(r == kAudioUnitErr_InvalidProperty, "Latency cannot be set", StatusText(r));
    // The name is a CFSTR constant.
    AUHostIdentifier id{CFSTR("subra-auval"), {0, 0, 0x23, 1}};
    r = AudioUnitSetProperty(unit.Unit(), kAudioUnitProperty_AUHostIdentifier,
                             kAudioUnitScope_Global, 0, &id, sizeof id);
    Check(r == noErr, "host identification accepted", StatusText(r));
}

void Validator::CheckListeners()
{
    AuInstance unit(mBundle.GetComponent());
    // The counts are zeroed here, since the global array keeps counts from any earlier run.
    std::memset(gListenerCalls, 0, sizeof gListenerCalls);
    AudioUnit u = unit.Unit();
    // All three listeners share gListenerCalls, counting per property id.
    for (AudioUnitPropertyID id : {kAudioUnitProperty_SampleRate, kAudioUnitProperty_Latency,
                                   kAudioUnitProperty_StreamFormat})
        AudioUnitAddPropertyListener(u, id, CountingListener, gListenerCalls);
    // Registering the same listener twice keeps one entry.
    AudioUnitAddPropertyListener(u, kAudioUnitProperty_SampleRate, CountingListener,
                                 gListenerCalls);
    // Exactly one SampleRate call also shows that the second registration added no second entry.
    unit.SetSampleRate(96000.0);
    Check(gListenerCalls[kAudioUnitProperty_SampleRate] == 1,
          "a SampleRate listener is called once per change",
          std::to_string(gListenerCalls[kAudioUnitProperty_SampleRate]) + " calls");
    // BypassEffect has no listener, so any count there means a listener was called with the wrong
    // id.
    Check(gListenerCalls[kAudioUnitProperty_StreamFormat] == 0 &&
              gListenerCalls[kAudioUnitProperty_BypassEffect] == 0,
          "listeners of other properties stay quiet");
    // At least one call: a rate change may notify the latency more than once.
    Check(gListenerCalls[kAudioUnitProperty_Latency] >= 1,
          "a Latency listener hears the latency change of a rate change",
          std::to_string(gListenerCalls[kAudioUnitProperty_Latency]) + " calls");
    // The input format uses the rate already set, so only the format notification is expected.
    unit.SetStreamFormat(kAudioUnitScope_Input, 0, 96000.0, 2);
    Check(gListenerCalls[kAudioUnitProperty_StreamFormat] == 1, "a StreamFormat listener is called",
          std::to_string(gListenerCalls[kAudioUnitProperty_StreamFormat]) + " calls");
    AudioUnitRemovePropertyListenerWithUserData(u, kAudioUnitProperty_SampleRate, CountingListener,
                                                gListenerCalls);
    // The count stays 1 only if the removed listener is silent for this change.
    unit.SetSampleRate(44100.0);
    Check(gListenerCalls[kAudioUnitProperty_SampleRate] == 1, "a removed listener is not called",
          std::to_string(gListenerCalls[kAudioUnitProperty_SampleRate]) + " calls");
    // The remaining listeners are removed before the instance closes.
    AudioUnitRemovePropertyListenerWithUserData(u, kAudioUnitProperty_Latency, CountingListener,
                                                gListenerCalls);
    AudioUnitRemovePropertyListenerWithUserData(u, kAudioUnitProperty_StreamFormat,
                                                CountingListener, gListenerCalls);
}
