// SPDX-License-Identifier: MIT
// Property reads and writes: parameter descriptions and texts, names, sizes and refusals.
#include "AuTestComponent.h"

#include "AuCfText.h"

#include <cmath>
#include <cstring>

// Each row gives the full description expected for one parameter. The loop reads
// kAudioUnitProperty_ParameterInfo for that parameter and compares every field. A clump of 0 means
// the HasClump flag must be absent and clumpID must read 0. After the loop, parameter ID 4 is
// expected to be refused with InvalidElement rather than InvalidParameter.
TEST_F(AuUnitTest, ParameterInfoDescribesEachKind)
{
    struct Expect
    {
        AudioUnitParameterID id;
        const char* name;
        AudioUnitParameterUnit unit;
        const char* unitName;
        float min, max, def;
        UInt32 clump; // 0: no clump
    };
    const Expect expected[] = {
        {AuTestPlugin::kGain, "Gain", kAudioUnitParameterUnit_CustomUnit, "dB", -24, 12, 0, 1},
        {AuTestPlugin::kMode, "Mode", kAudioUnitParameterUnit_Indexed, "", 0, 3, 1, 0},
        {AuTestPlugin::kSwitch, "Switch", kAudioUnitParameterUnit_Boolean, "", 0, 1, 0, 1},
        {AuTestPlugin::kShape, "Shape", kAudioUnitParameterUnit_Indexed, "", 0, 2, 0, 2},
    };
    for (const Expect& e : expected)
    {
        SCOPED_TRACE(e.name);
        AudioUnitParameterInfo info;
        // Filling the record with 0x5A first means any field the unit forgets to write keeps a
        // non-zero pattern and fails the comparison. For example, a skipped clumpID would read
        // 0x5A5A5A5A, not 0, and a skipped unitName would be a non-null junk pointer.
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_EQ(Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, e.id, &info),
                  noErr);
        EXPECT_STREQ(info.name, e.name);
        // The CF name must spell the same text as the C name. The test releases it because the
        // CFNameRelease flag, checked below, hands that reference to the caller.
        EXPECT_EQ(AuCfText(info.cfNameString), e.name);
        CFRelease(info.cfNameString);
        EXPECT_EQ(info.unit, e.unit);
        // Only a custom unit carries a unit name. For every other unit kind the pointer must be
        // null, so the release just below is skipped.
        if (e.unit == kAudioUnitParameterUnit_CustomUnit)
            EXPECT_EQ(AuCfText(info.unitName), e.unitName);
        else
            EXPECT_EQ(info.unitName, nullptr);
        // With CFNameRelease set the host owns both strings and releases them.
        if (info.unitName)
            CFRelease(info.unitName);
        EXPECT_EQ(info.minValue, e.min);
        EXPECT_EQ(info.maxValue, e.max);
        EXPECT_EQ(info.defaultValue, e.def);
        // The flags are compared exactly, so any extra flag fails. For Mode (clump 0) the expected
        // value is just these four flags. For Gain (clump 1) HasClump is added as well.
        const UInt32 always =
            kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
            kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
        EXPECT_EQ(info.flags, always | (e.clump ? kAudioUnitParameterFlag_HasClump : 0u));
        EXPECT_EQ(info.clumpID, e.clump);
    }
    // This record is zeroed because the call is expected to fail and nothing in it is released.
    AudioUnitParameterInfo info{};
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 4, &info),
              kAudioUnitErr_InvalidElement);
}

TEST_F(AuUnitTest, HostReleasesTheNamesOfEveryParameterInfoItAsksFor)
{
    // Asked again and again, released by the host each time: each answer must hand out its
    // own reference to the custom unit's name, or a later answer hands out a freed string.
    for (int round = 0; round < 4; ++round)
    {
        AudioUnitParameterInfo info{};
        ASSERT_EQ(Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, AuTestPlugin::kGain,
                      &info),
                  noErr);
        ASSERT_TRUE(info.flags & kAudioUnitParameterFlag_CFNameRelease);
        ASSERT_EQ(info.unit, kAudioUnitParameterUnit_CustomUnit);
        EXPECT_EQ(AuCfText(info.unitName), "dB") << round;
        // A count of 2 means the unit retained the string before handing it out. With a count of
        // 1, the release on the next line would free the unit's only reference, and the next round
        // would read a freed string.
        EXPECT_EQ(CFGetRetainCount(info.unitName), 2) << "the host's and the unit's own";
        CFRelease(info.cfNameString);
        CFRelease(info.unitName);
    }
}

TEST_F(AuUnitTest, ParameterStringFromValueUsesTheParameterFormat)
{
    struct Case
    {
        AudioUnitParameterID id;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {AuTestPlugin::kGain, -100.0f, "-100.0"}, // printed as given, with one decimal
        {AuTestPlugin::kGain, 3.25f, "3.2"},      {AuTestPlugin::kMode, 1.0f, "1"},
        {AuTestPlugin::kMode, 2.9f, "2"}, // truncated, not rounded
        {AuTestPlugin::kSwitch, 1.0f, "on"},      {AuTestPlugin::kSwitch, 0.0f, "off"},
        {AuTestPlugin::kShape, 2.0f, "saw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unit->ParameterValueToString(c.id, c.value), c.text) << c.id << " " << c.value;

    // Without a value the current one is printed.
    unit->SetParameter(AuTestPlugin::kShape, 1.0f);
    // A null inValue asks for the current value. Shape was just set to 1, so the text expected is
    // "square", its second entry. The returned string belongs to the caller, which releases it.
    AudioUnitParameterStringFromValue q{AuTestPlugin::kShape, nullptr, nullptr};
    ASSERT_EQ(Get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, &q),
              noErr);
    EXPECT_EQ(AuCfText(q.outString), "square");
    CFRelease(q.outString);

    float v = 0.0f;
    // Parameter 17 does not exist. The call must fail with InvalidParameter and leave outString
    // null, so that nothing is there to release.
    AudioUnitParameterStringFromValue missing{17, &v, nullptr};
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, &missing),
              kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(missing.outString, nullptr);
    // Another scope, or no data: size only.
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Input, 0, &missing),
              noErr);
    // The call succeeds for the input scope, but outString stays null: no string is produced
    // there, so nothing must be released.
    EXPECT_EQ(missing.outString, nullptr);
}

// Gain is parsed as a number. Shape and Switch look their text up in the parameter's list. The
// match is case-sensitive, so "ON" is not found and the call still returns noErr.
TEST_F(AuUnitTest, ParameterValueFromStringReadsNumbersOrLooksUpTexts)
{
    struct Case
    {
        AudioUnitParameterID id;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {AuTestPlugin::kGain, "-7.5", -7.5f},   {AuTestPlugin::kGain, "3", 3.0f},
        {AuTestPlugin::kShape, "square", 1.0f}, {AuTestPlugin::kSwitch, "on", 1.0f},
        {AuTestPlugin::kSwitch, "ON", -99.0f}, // not a text of the parameter: left as given
    };
    for (const Case& c : cases)
    {
        // outValue starts at -99 so that an answer which writes no value shows up as -99. This is
        // what the "ON" row expects. The string comes from AuCfString and is released after the
        // check.
        AudioUnitParameterValueFromString q{c.id, AuCfString(c.text), -99.0f};
        EXPECT_EQ(Get(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, &q),
                  noErr);
        EXPECT_EQ(q.outValue, c.expected) << c.text;
        CFRelease(q.inString);
    }
    // A null inString is refused with InvalidPropertyValue.
    AudioUnitParameterValueFromString noText{AuTestPlugin::kGain, nullptr, 0};
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, &noText),
              kAudioUnitErr_InvalidPropertyValue);
    // Parameter 4 is refused here with InvalidParameter, while the ParameterInfo test above gets
    // InvalidElement for the same ID. The constant CFSTR string is not released.
    AudioUnitParameterValueFromString missing{4, CFSTR("1"), 0};
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, &missing),
              kAudioUnitErr_InvalidParameter);
}

// Gain has no texts, so the value-strings read is refused. The unit must also set the size to 0
// and leave the array pointer null. Shape's list has three entries, and index 2 is "saw". Element
// 9 names no parameter and gets InvalidElement.
TEST_F(AuUnitTest, ValueStringsExistOnlyForParametersWithTexts)
{
    CFArrayRef strings = nullptr;
    UInt32 size = sizeof strings;
    EXPECT_EQ(AudioUnitGetProperty(U(), kAudioUnitProperty_ParameterValueStrings,
                                   kAudioUnitScope_Global, AuTestPlugin::kGain, &strings, &size),
              kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(strings, nullptr);
    ASSERT_EQ(Get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global,
                  AuTestPlugin::kShape, &strings),
              noErr);
    ASSERT_EQ(CFArrayGetCount(strings), 3);
    EXPECT_EQ(AuCfText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, 2))), "saw");
    CFRelease(strings);
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, 9, &strings),
              kAudioUnitErr_InvalidElement);
}

// The length works as follows: -1 gives the full name, 3 truncates it to "Swi", 0 gives an empty
// string, and 40 is longer than the name, so the full name comes back. Any other negative value,
// such as -5, gives an empty string. Each answer returns a string that the test releases.
TEST_F(AuUnitTest, ParameterAndClumpNames)
{
    struct Case
    {
        SInt32 length;
        const char* name;
    };
    for (const Case& c :
         {Case{-1, "Switch"}, Case{3, "Swi"}, Case{0, ""}, Case{40, "Switch"}, Case{-5, ""}})
    {
        AudioUnitParameterIDName q{AuTestPlugin::kSwitch, c.length, nullptr};
        ASSERT_EQ(Get(kAudioUnitProperty_ParameterIDName, kAudioUnitScope_Global, 0, &q), noErr);
        EXPECT_EQ(AuCfText(q.outName), c.name) << c.length;
        CFRelease(q.outName);
    }
    AudioUnitParameterIDName missing{99, -1, nullptr};
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterIDName, kAudioUnitScope_Global, 0, &missing),
              kAudioUnitErr_InvalidParameter);

    // Clump IDs exist once the parameter descriptions have been read.
    unit->GetAllParameterInfo();
    // Clumps 1 and 2 have names. Clump 0 means "no clump" and gets PropertyNotInUse. Clump 3 and
    // the high-bit ID 0x80000000 are unknown and get InvalidProperty.
    struct Clump
    {
        UInt32 id;
        OSStatus status;
        const char* name;
    };
    for (const Clump& c :
         {Clump{1, noErr, "Level"}, Clump{2, noErr, "Tone"},
          Clump{0, kAudioUnitErr_PropertyNotInUse, ""}, Clump{3, kAudioUnitErr_InvalidProperty, ""},
          Clump{0x80000000u, kAudioUnitErr_InvalidProperty, ""}})
    {
        AudioUnitParameterNameInfo q{c.id, -1, nullptr};
        // The expected status is checked together with the clump ID, so a failure reports which
        // row went wrong.
        EXPECT_EQ(Get(kAudioUnitProperty_ParameterClumpName, kAudioUnitScope_Global, 0, &q),
                  c.status)
            << c.id;
        EXPECT_EQ(AuCfText(q.outName), c.name);
        if (q.outName)
            CFRelease(q.outName);
    }
}

// The input scope has two named buses, main and aux. Output bus 1 gets InvalidProperty rather than
// InvalidElement, while input bus 2 gets InvalidElement. The global scope gets InvalidScope.
TEST_F(AuUnitTest, ElementNamesOfTheBuses)
{
    struct Case
    {
        AudioUnitScope scope;
        AudioUnitElement element;
        OSStatus status;
        const char* name;
    };
    const Case cases[] = {
        {kAudioUnitScope_Input, 0, noErr, "main input"},
        {kAudioUnitScope_Output, 0, noErr, "output"},
        {kAudioUnitScope_Input, 1, noErr, "aux input"},
        {kAudioUnitScope_Output, 1, kAudioUnitErr_InvalidProperty, ""}, // never named
        {kAudioUnitScope_Input, 2, kAudioUnitErr_InvalidElement, ""},
        {kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidScope, ""},
    };
    for (const Case& c : cases)
    {
        CFStringRef name = nullptr;
        EXPECT_EQ(Get(kAudioUnitProperty_ElementName, c.scope, c.element, &name), c.status)
            << c.scope << "/" << c.element;
        EXPECT_EQ(AuCfText(name), c.name);
        if (name)
            CFRelease(name);
    }
    UInt32 size = 0;
    Boolean writable = true;
    // Even though reading the name of input bus 0 succeeds, asking for this property's info is
    // refused with InvalidProperty.
    EXPECT_EQ(AudioUnitGetPropertyInfo(U(), kAudioUnitProperty_ElementName, kAudioUnitScope_Input,
                                       0, &size, &writable),
              kAudioUnitErr_InvalidProperty);
}

// Each read is given a buffer eight bytes longer than the property but told it is one byte short.
// The call must fail, keep the caller's size and write nothing, not even into the spare bytes. For
// example, SampleRate is 8 bytes: the call gets a size of 7, and all 16 buffer bytes must still
// read 0xEE.
TEST_F(AuUnitTest, DataSmallerThanThePropertyIsRefusedUntouched)
{
    struct Case
    {
        AudioUnitPropertyID id;
        AudioUnitScope scope;
        UInt32 size;
    };
    // The sizes are those the info request reports; the check at the end of each pass confirms
    // this.
    const Case reads[] = {
        {kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 8},
        {kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 16},
        {kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 104},
        {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 40},
        {kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 8},
        {kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 8},
        {kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 8},
        {kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 16},
        {kAudioUnitProperty_ParameterIDName, kAudioUnitScope_Global, 16},
    };
    for (const Case& c : reads)
    {
        std::vector<uint8_t> buffer(c.size + 8, 0xEE);
        UInt32 size = c.size - 1;
        EXPECT_EQ(AudioUnitGetProperty(U(), c.id, c.scope, 0, buffer.data(), &size),
                  kAudioUnitErr_InvalidPropertyValue)
            << c.id;
        EXPECT_EQ(size, c.size - 1) << c.id;
        for (uint8_t b : buffer)
            ASSERT_EQ(b, 0xEE) << c.id;
        // The size request still tells the size.
        UInt32 infoSize = 0;
        ASSERT_EQ(AudioUnitGetPropertyInfo(U(), c.id, c.scope, 0, &infoSize, nullptr), noErr);
        EXPECT_EQ(infoSize, c.size) << c.id;
    }
    // The zeroed 64-byte block is larger than any write size in the table (at most 40). A size one
    // byte short must be refused. So must a null pointer given with the full size.
    uint8_t data[64] = {};
    const Case writes[] = {
        {kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 8},
        {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 40},
        {kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 4},
        {kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 16},
        {kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 4},
        {kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 16},
    };
    for (const Case& c : writes)
    {
        EXPECT_EQ(AudioUnitSetProperty(U(), c.id, c.scope, 0, data, c.size - 1),
                  kAudioUnitErr_InvalidPropertyValue)
            << c.id;
        EXPECT_EQ(AudioUnitSetProperty(U(), c.id, c.scope, 0, nullptr, c.size),
                  kAudioUnitErr_InvalidPropertyValue)
            << c.id;
    }
    UInt32 value = 0;
    // A read with a null size pointer is refused.
    EXPECT_EQ(AudioUnitGetProperty(U(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0,
                                   &value, nullptr),
              kAudioUnitErr_InvalidPropertyValue);
}

// Zero, negative, NaN, infinite, 1e7 and the plugin's refused rate must each fail and leave the
// rate at 48000. Accepting 768000 shows that the upper bound lies somewhere between 768000 and
// 1e7.
TEST_F(AuUnitTest, UnusableSampleRatesAndFrameCountsAreRefused)
{
    unit->SetSampleRate(48000.0);
    for (double rate : {0.0, -1.0, std::nan(""), HUGE_VAL, 1e7, AuTestPlugin::kRefusedRate})
    {
        EXPECT_EQ(Set<Float64>(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate),
                  kAudioUnitErr_InvalidPropertyValue)
            << rate;
        EXPECT_EQ(Plugin().GetSampleRate(), 48000.0);
    }
    EXPECT_EQ(Set<Float64>(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, 768000.0),
              noErr);
    // Zero, 65537 and the all-ones frame count are refused, and the block size must stay at 1024.
    for (UInt32 frames : {0u, 65537u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(Set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames),
                  kAudioUnitErr_InvalidPropertyValue)
            << frames;
        EXPECT_EQ(Plugin().GetBlockSize(), 1024);
    }
}

TEST_F(AuUnitTest, LatencyAndFixedAnswers)
{
    unit->SetSampleRate(48000.0);
    // Latency is reported in seconds: kLatency samples divided by the sample rate of 48000.
    EXPECT_DOUBLE_EQ(unit->LatencySeconds(), AuTestPlugin::kLatency / 48000.0);
    Float64 tail = -1;
    UInt32 size = 0;
    Boolean writable = true;
    AudioUnitGetPropertyInfo(U(), kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &size,
                             &writable);
    // The tail time must also read as exactly 0.
    EXPECT_FALSE(writable); // no tail, so the tail cannot be set
    EXPECT_EQ(Get(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &tail), noErr);
    EXPECT_EQ(tail, 0.0);
    // Two channel configurations are expected. The first takes one input channel, and the second
    // gives two output channels.
    AUChannelInfo configs[2] = {};
    ASSERT_EQ(Get(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, &configs),
              noErr);
    EXPECT_EQ(configs[0].inChannels, 1);
    EXPECT_EQ(configs[1].outChannels, 2);
    UInt32 parameterListSize = 1;
    // Parameters exist only in the global scope, so the output scope's parameter list has size 0,
    // even though the call succeeds.
    ASSERT_EQ(AudioUnitGetPropertyInfo(U(), kAudioUnitProperty_ParameterList,
                                       kAudioUnitScope_Output, 0, &parameterListSize, nullptr),
              noErr);
    EXPECT_EQ(parameterListSize, 0u);
    void* cocoa[2] = {};
    EXPECT_EQ(Get(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &cocoa),
              kAudioUnitErr_InvalidProperty); // no editor
    ComponentDescription views{};
    EXPECT_EQ(Get(kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, &views),
              kAudioUnitErr_InvalidProperty);
    UInt32 tag = 0;
    EXPECT_EQ(Get(kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Output, 0, &tag),
              kAudioUnitErr_InvalidProperty); // effects have one output bus
    // A 4-byte buffer for the output channel layout is refused with InvalidPropertyValue, not
    // InvalidProperty.
    EXPECT_EQ(Get(kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Output, 0, &tag),
              kAudioUnitErr_InvalidPropertyValue);
}
