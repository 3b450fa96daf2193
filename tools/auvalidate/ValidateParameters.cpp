// SPDX-License-Identifier: MIT
// Parameter list, descriptions, texts and values; channel configurations; latency.
#include "Validator.h"

#include "AuCfText.h"

#include <cmath>
#include <random>

namespace
{

/// The fast-dispatch parameter procedures of a unit, with its instance storage.
struct FastParams
{
    AudioUnitGetParameterProc get = nullptr;
    AudioUnitSetParameterProc set = nullptr;
    void* storage = nullptr;
};

// Reads the fast-dispatch get and set procedures, selected by the element argument, plus the
// instance storage they must be called with. A procedure whose query fails stays null, so callers
// must check each pointer before use.
FastParams FetchFastParams(AudioUnit unit)
{
    FastParams f;
    void* proc = nullptr;
    UInt32 size = sizeof proc;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global,
                             kAudioUnitGetParameterSelect, &proc, &size) == noErr)
        f.get = reinterpret_cast<AudioUnitGetParameterProc>(proc);
    // AudioUnitGetProperty may overwrite size, so it is reset before the second query.
    size = sizeof proc;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global,
                             kAudioUnitSetParameterSelect, &proc, &size) == noErr)
        f.set = reinterpret_cast<AudioUnitSetParameterProc>(proc);
    f.storage = GetComponentInstanceStorage(unit);
    return f;
}

// Gives the label used in check messages, for example parameter 3 "Gain".
std::string Describe(const AuParameterInfo& p)
{
    return "parameter " + std::to_string(p.id) + " \"" + p.name + "\"";
}

} // namespace

// Checks the parameter list and each parameter's info, value texts, short name and clump, then
// probes IDs, scopes and clumps that should be refused.
void Validator::CheckParameters()
{
    AuInstance unit(mBundle.GetComponent());
    std::vector<AudioUnitParameterID> ids = unit.ParameterList();
    // IDs must equal their index: {0, 1, 3} fails at index 2. An empty list also fails the check
    // below.
    bool consecutive = true;
    for (size_t i = 0; i < ids.size(); ++i)
        consecutive = consecutive && ids[i] == i;
    Check(!ids.empty() && consecutive, "parameter list holds IDs 0 .. n-1",
          std::to_string(ids.size()) + " IDs");
    // The status of the info call is not read, so a size left at 0 counts as an empty list.
    UInt32 size = 0;
    Boolean writable = false;
    AudioUnitGetPropertyInfo(unit.Unit(), kAudioUnitProperty_ParameterList, kAudioUnitScope_Input,
                             0, &size, &writable);
    Check(size == 0, "parameter list of the input scope is empty", std::to_string(size));

    for (AudioUnitParameterID id : ids)
    {
        AuParameterInfo p = unit.GetParameterInfo(id);
        const std::string name = Describe(p);
        // The range must be strictly increasing, so a parameter whose minimum equals its maximum
        // fails even if its default matches both.
        Check(!p.name.empty() && p.minValue < p.maxValue && p.defaultValue >= p.minValue &&
                  p.defaultValue <= p.maxValue,
              name + " has a name and a range holding its default",
              "range " + std::to_string(p.minValue) + " .. " + std::to_string(p.maxValue) +
                  ", default " + std::to_string(p.defaultValue));
        Check((p.flags & kAudioUnitParameterFlag_IsReadable) &&
                  (p.flags & kAudioUnitParameterFlag_IsWritable),
              name + " is readable and writable", "flags " + std::to_string(p.flags));
        Check(p.unit != kAudioUnitParameterUnit_CustomUnit || !p.unitName.empty(),
              name + " names its custom unit", "custom unit without a name");
        // Texts of values: minimum, maximum and default print, and read back where numeric.
        bool textsOk = true;
        std::string detail;
        for (float v : {p.minValue, p.maxValue, p.defaultValue})
        {
            std::string text = unit.ParameterValueToString(id, v);
            // An empty text is a failure, and there is nothing to read back, so the round trip is
            // skipped for this value.
            if (text.empty())
            {
                textsOk = false;
                detail = "no text for " + std::to_string(v);
                continue;
            }
            AudioUnitParameterValueFromString q{id, AuCfString(text), -12345.0f};
            UInt32 qs = sizeof q;
            OSStatus r =
                AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ParameterValueFromString,
                                     kAudioUnitScope_Global, 0, &q, &qs);
            // The string made for the query is released right after the call; the unit's answer is
            // in q.outValue.
            CFRelease(q.inString);
            // Printed texts keep the parameter's precision; a step of the last digit is allowed.
            double tolerance = 0.5 + 1e-3 * std::fabs(v);
            if (r != noErr || std::fabs(q.outValue - v) > tolerance)
            {
                textsOk = false;
                detail = "\"" + text + "\" read back as " + std::to_string(q.outValue) + " (" +
                         StatusText(r) + ")";
            }
        }
        Check(textsOk, name + " prints its values and reads them back", detail);

        // Asks for a name at most 4 characters long. substr(0, 4) keeps a shorter name whole, so
        // "Gain" is expected as is and "Frequency" as "Freq".
        AudioUnitParameterIDName q{id, 4, nullptr};
        UInt32 qs = sizeof q;
        OSStatus r = AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ParameterIDName,
                                          kAudioUnitScope_Global, 0, &q, &qs);
        std::string shortName = AuCfText(q.outName);
        // The name is copied into shortName first, so the CFString can be released before the
        // comparison.
        if (q.outName)
            CFRelease(q.outName);
        Check(r == noErr && shortName == p.name.substr(0, 4), name + " gives a name cut to 4",
              StatusText(r) + " \"" + shortName + "\"");
        if (p.flags & kAudioUnitParameterFlag_HasClump)
        {
            // The clump ID comes from the parameter's own info, so only clumps the unit claims to
            // use are queried here.
            AudioUnitParameterNameInfo c{static_cast<AudioUnitParameterID>(p.clumpID), -1, nullptr};
            UInt32 cs = sizeof c;
            r = AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ParameterClumpName,
                                     kAudioUnitScope_Global, 0, &c, &cs);
            Check(r == noErr && c.outName, name + " names its clump", StatusText(r));
            if (c.outName)
                CFRelease(c.outName);
        }
    }

    // Questions about parameters that do not exist.
    const AudioUnitParameterID missing = static_cast<AudioUnitParameterID>(ids.size());
    float value = 0;
    // Since valid IDs run 0 .. n-1, the ID n is the first one past the list.
    OSStatus r = AudioUnitGetParameter(unit.Unit(), missing, kAudioUnitScope_Global, 0, &value);
    Check(r == kAudioUnitErr_InvalidParameter, "reading a parameter past the list is refused",
          StatusText(r));
    r = AudioUnitSetParameter(unit.Unit(), 0xFFFFFFFF, kAudioUnitScope_Global, 0, 1.0f, 0);
    Check(r == kAudioUnitErr_InvalidParameter, "setting parameter 0xFFFFFFFF is refused",
          StatusText(r));
    r = AudioUnitGetParameter(unit.Unit(), 0, kAudioUnitScope_Input, 0, &value);
    Check(r == kAudioUnitErr_InvalidProperty, "parameters live in the global scope only",
          StatusText(r));
    float v = 0.0f;
    // outString starts null, so any string the unit returns despite refusing is caught by the
    // check, and it is released first.
    AudioUnitParameterStringFromValue s{missing, &v, nullptr};
    UInt32 ss = sizeof s;
    r = AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ParameterStringFromValue,
                             kAudioUnitScope_Global, 0, &s, &ss);
    if (s.outString)
        CFRelease(s.outString);
    Check(r == kAudioUnitErr_InvalidParameter && !s.outString,
          "a value text of a missing parameter is refused", StatusText(r));
    AudioUnitParameterNameInfo c{static_cast<AudioUnitParameterID>(1000), -1, nullptr};
    ss = sizeof c;
    r = AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ParameterClumpName,
                             kAudioUnitScope_Global, 0, &c, &ss);
    Check(r == kAudioUnitErr_InvalidProperty, "clump 1000 is refused", StatusText(r));
    // The same query struct is reused with only the ID changed, so the second query differs only
    // in the clump asked for.
    c.inID = 0;
    r = AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_ParameterClumpName,
                             kAudioUnitScope_Global, 0, &c, &ss);
    Check(r == kAudioUnitErr_PropertyNotInUse, "clump 0 is not in use", StatusText(r));
}

// Sets and reads each parameter through the normal calls and through the fast-dispatch procedures,
// including values outside the range, then tries a NaN.
void Validator::CheckParameterValues()
{
    AuInstance unit(mBundle.GetComponent());
    FastParams fast = FetchFastParams(unit.Unit());
    Check(fast.get && fast.set && fast.storage, "fast dispatch gives the parameter procedures");
    // Without both procedures the probes below cannot run. A missing storage pointer fails the
    // check above but does not stop the probes.
    if (!fast.get || !fast.set)
        return;
    // A fixed seed makes the random probe values repeat from run to run.
    std::mt19937 rng(20261212);
    for (const AuParameterInfo& p : unit.GetAllParameterInfo())
    {
        // The distribution needs minValue < maxValue, the same condition CheckParameters tests.
        std::uniform_real_distribution<float> inRange(p.minValue, p.maxValue);
        struct Probe
        {
            const char* name;
            float value;
            float expected;
        };
        float random = inRange(rng);
        const float span = p.maxValue - p.minValue;
        // Values outside the range are expected to be clamped. For range 0 .. 10 the span is 10,
        // so -10 must read back as 0 and 20 as 10.
        const Probe probes[] = {
            {"minimum", p.minValue, p.minValue},
            {"maximum", p.maxValue, p.maxValue},
            {"default", p.defaultValue, p.defaultValue},
            {"random", random, random},
            {"below the range", p.minValue - span, p.minValue},
            {"above the range", p.maxValue + span, p.maxValue},
        };
        std::string failures;
        for (const Probe& probe : probes)
        {
            float viaCall = 0, viaFast = 0;
            // The calls alternate paths: a value set by a call is read by the fast procedure, and
            // a value set by the fast procedure is read by a call, so each read checks the other
            // path's write.
            OSStatus a =
                AudioUnitSetParameter(unit.Unit(), p.id, kAudioUnitScope_Global, 0, probe.value, 0);
            OSStatus b = fast.get(fast.storage, p.id, kAudioUnitScope_Global, 0, &viaFast);
            OSStatus c = fast.set(fast.storage, p.id, kAudioUnitScope_Global, 0, probe.value, 0);
            OSStatus d =
                AudioUnitGetParameter(unit.Unit(), p.id, kAudioUnitScope_Global, 0, &viaCall);
            // Values are compared exactly, so any rounding of a stored value counts as a failure.
            if (a != noErr || b != noErr || c != noErr || d != noErr || viaFast != probe.expected ||
                viaCall != probe.expected)
                failures += std::string(" ") + probe.name + " (" + std::to_string(probe.value) +
                            " read " + std::to_string(viaFast) + "/" + std::to_string(viaCall) +
                            ")";
        }
        Check(failures.empty(), Describe(p) + " set and read back through calls and fast dispatch",
              failures);
        // Restoring the default keeps the probes on one parameter from affecting later parameters
        // and the NaN test.
        AudioUnitSetParameter(unit.Unit(), p.id, kAudioUnitScope_Global, 0, p.defaultValue, 0);
    }
    float nanValue = std::nanf("");
    // The status of the set is ignored; only the value read back matters, and it must be finite
    // whether the call was refused or clamped.
    AudioUnitSetParameter(unit.Unit(), 0, kAudioUnitScope_Global, 0, nanValue, 0);
    float after = unit.GetParameter(0);
    Check(std::isfinite(after), "a NaN parameter value is not taken", std::to_string(after));
}

// Compares the channel configurations the unit lists with what it actually accepts for 1 to 3
// input and output channels.
void Validator::CheckChannelConfigurations()
{
    AuInstance unit(mBundle.GetComponent());
    UInt32 size = 0;
    Boolean writable = false;
    AudioUnitGetPropertyInfo(unit.Unit(), kAudioUnitProperty_SupportedNumChannels,
                             kAudioUnitScope_Global, 0, &size, &writable);
    // The element count is the byte size divided by the struct size; a size of 0 leaves the vector
    // empty and skips the read.
    std::vector<AUChannelInfo> configs(size / sizeof(AUChannelInfo));
    if (!configs.empty())
        AudioUnitGetProperty(unit.Unit(), kAudioUnitProperty_SupportedNumChannels,
                             kAudioUnitScope_Global, 0, configs.data(), &size);
    Check(!configs.empty(), "the unit lists its channel configurations");
    // A count of -1 matches any number: {-1, 2} accepts both 1 in 2 out and 3 in 2 out.
    auto supported = [&](int in, int out) {
        for (const AUChannelInfo& c : configs)
            if ((c.inChannels == in || c.inChannels == -1) &&
                (c.outChannels == out || c.outChannels == -1))
                return true;
        return false;
    };
    for (int in = 1; in <= 3; ++in)
        for (int out = 1; out <= 3; ++out)
        {
            // Each combination gets a new instance, so formats set for one pair cannot carry over
            // to the next.
            AuInstance u(mBundle.GetComponent());
            OSStatus fi =
                u.TrySetStreamFormat(kAudioUnitScope_Input, 0, 44100.0, static_cast<UInt32>(in));
            OSStatus fo =
                u.TrySetStreamFormat(kAudioUnitScope_Output, 0, 44100.0, static_cast<UInt32>(out));
            OSStatus init = u.TryInitialize();
            const bool ok = fi == noErr && fo == noErr && init == noErr;
            const std::string name = std::to_string(in) + " in, " + std::to_string(out) + " out";
            // Acceptance needs both formats and initialisation to pass, while a refusal at any one
            // of the three steps is enough.
            if (supported(in, out))
                Check(ok, name + " is accepted",
                      StatusText(fi) + ", " + StatusText(fo) + ", init " + StatusText(init));
            else
                Check(!ok, name + " is refused", "formats and initialisation all passed");
        }
    AuInstance u(mBundle.GetComponent());
    OSStatus r = u.TrySetStreamFormat(kAudioUnitScope_Input, 0, 44100.0, 0);
    Check(r == kAudioUnitErr_InvalidProperty, "a format of 0 channels is refused", StatusText(r));
    // A separate instance keeps its default formats, since none are set before initialising.
    AuInstance fresh(mBundle.GetComponent());
    Check(fresh.TryInitialize() == noErr, "a unit without formats initialises");
}

// Requires the reported latency at each rate to be non-negative and to convert to a whole number
// of samples.
void Validator::CheckLatency()
{
    for (double rate : Rates())
    {
        auto unit = OpenReady(rate, 2);
        double seconds = unit->LatencySeconds();
        double samples = seconds * rate;
        // 64 / 48000 s at 48000 Hz gives 64 samples and passes, while 0.001 s at 44100 Hz gives
        // 44.1 and fails.
        Check(seconds >= 0.0 && std::fabs(samples - std::round(samples)) < 1e-6,
              "latency at " + std::to_string(static_cast<int>(rate)) +
                  " Hz is a whole number of samples",
              std::to_string(seconds) + " s");
    }
}
