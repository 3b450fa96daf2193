// SPDX-License-Identifier: MIT
// The class-info dictionary in both directions, factory presets and the current preset.
#include "AuTestComponent.h"

#include "AuCfText.h"

#include <cstring>

namespace
{

SInt32 NumberAt(CFDictionaryRef dict, const char* key)
{
    // The key string is created for the lookup and released right after it.
    CFStringRef k = AuCfString(key);
    auto n = static_cast<CFNumberRef>(CFDictionaryGetValue(dict, k));
    CFRelease(k);
    SInt32 v = 0;
    // A missing or non-number value fails the expectation and returns 0.
    EXPECT_TRUE(n && CFGetTypeID(n) == CFNumberGetTypeID()) << key;
    if (n)
        CFNumberGetValue(n, kCFNumberSInt32Type, &v);
    return v;
}

/// The parameter values as the state chunk stores them: 8-byte little-endian doubles.
std::vector<uint8_t> ChunkOf(const std::vector<double>& values)
{
    // Eight bytes per value, so four parameters make a 32-byte chunk.
    std::vector<uint8_t> bytes(values.size() * 8);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

} // namespace

TEST_F(AuUnitTest, ClassInfoHoldsIdentityPresetNameAndState)
{
    unit->SetParameter(AuTestPlugin::kGain, -6.5f);
    CFDictionaryRef dict = unit->CopyClassInfoDictionary();
    // The dictionary carries the version, type, subtype and manufacturer that AuTestComponent
    // registers.
    EXPECT_EQ(NumberAt(dict, "version"), 0x10203);
    EXPECT_EQ(static_cast<UInt32>(NumberAt(dict, "type")), 0x61756678u);    // 'aufx'
    EXPECT_EQ(static_cast<UInt32>(NumberAt(dict, "subtype")), 0x74657374u); // 'test'
    EXPECT_EQ(static_cast<UInt32>(NumberAt(dict, "manufacturer")), 0x54727767u);
    CFRelease(dict);
    AuClassInfo info = unit->GetClassInfo();
    // "-" is the name of factory preset 0, the preset current on a fresh unit.
    EXPECT_EQ(info.name, "-");
    ASSERT_TRUE(info.hasData);
    // Gain holds -6.5, and the other three parameters keep their values of 1, 0 and 0.
    EXPECT_EQ(info.data, ChunkOf({-6.5, 1.0, 0.0, 0.0}));
}

TEST_F(AuUnitTest, ClassInfoRestoresStateAndTellsThePlugin)
{
    unit->SetParameter(AuTestPlugin::kGain, 6.0f);
    unit->SetParameter(AuTestPlugin::kShape, 2.0f);
    AuClassInfo saved = unit->GetClassInfo();
    unit->SetParameter(AuTestPlugin::kGain, -20.0f);
    unit->SetParameter(AuTestPlugin::kShape, 0.0f);
    // Clearing the log leaves only the parameter changes made by the restore.
    Plugin().paramChanges.clear();
    ASSERT_EQ(unit->TrySetClassInfo(saved), noErr);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kGain), 6.0f);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kShape), 2.0f);
    // The restored state reads back as the same bytes that were saved.
    EXPECT_EQ(unit->GetClassInfo().data, saved.data);
    // The preset named in the dictionary ("-") is restored first, then the state.
    EXPECT_EQ(Plugin().paramChanges, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));

    // A chunk too short for the parameters is not applied even in part.
    AuClassInfo shortState = saved;
    shortState.name = "no such preset";
    shortState.data = ChunkOf({-3.0});
    // An unknown preset name together with a one-value chunk is refused as a whole.
    ASSERT_EQ(unit->TrySetClassInfo(shortState), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kGain), 6.0f);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kMode), 1.0f);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kShape), 2.0f);
}

TEST_F(AuUnitTest, ClassInfoRestoresTheNamedPreset)
{
    AuClassInfo info = unit->GetClassInfo();
    // The data still holds the current state, so restoring applies preset 1 first and then
    // overwrites it with that state.
    info.name = "Loud";
    ASSERT_EQ(unit->TrySetClassInfo(info), noErr);
    // Preset 1 stays current even though its gain of 12 is replaced by the state's 0.
    EXPECT_EQ(unit->CurrentPreset().first, 1);
    // The data is applied after the preset, so the state wins.
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kGain), 0.0f);
}

TEST_F(AuUnitTest, ClassInfoWithDataTooShortForTheParametersIsRefused)
{
    unit->SetParameter(AuTestPlugin::kGain, -20.0f);
    unit->SetParameter(AuTestPlugin::kMode, 3.0f);
    const AuClassInfo good = unit->GetClassInfo();
    // Eight bytes per parameter.
    ASSERT_EQ(good.data.size(), 8u * AuTestPlugin::kNumParams);
    const std::vector<float> before = {unit->GetParameter(AuTestPlugin::kGain),
                                       unit->GetParameter(AuTestPlugin::kMode)};
    // Empty, one value short, and a value cut in the middle.
    for (size_t length : {size_t{0}, good.data.size() - 8, size_t{12}})
    {
        SCOPED_TRACE(length);
        AuClassInfo shortened = good;
        shortened.data.resize(length);
        // Each shortened chunk must leave both the stored chunk and the parameters exactly as they
        // were.
        EXPECT_EQ(unit->TrySetClassInfo(shortened), kAudioUnitErr_InvalidPropertyValue);
        EXPECT_EQ(unit->GetStateChunk(), good.data);
        EXPECT_EQ(unit->GetParameter(AuTestPlugin::kGain), before[0]);
        EXPECT_EQ(unit->GetParameter(AuTestPlugin::kMode), before[1]);
    }
    // Refusing restores the preset chosen before, even when the dictionary names another.
    AuClassInfo named = good;
    named.name = "Loud";
    // "Loud" is named, but the chunk is cut to one value.
    named.data.resize(8);
    EXPECT_EQ(unit->TrySetClassInfo(named), kAudioUnitErr_InvalidPropertyValue);
    // Preset 0, the one current before the attempt, is still current afterward.
    EXPECT_EQ(unit->CurrentPreset().first, 0);
    EXPECT_EQ(unit->GetStateChunk(), good.data);
}

TEST_F(AuUnitTest, FaultyClassInfoIsRefusedAndChangesNothing)
{
    unit->SetParameter(AuTestPlugin::kGain, 4.0f);
    CFDictionaryRef good = unit->CopyClassInfoDictionary();
    const std::vector<uint8_t> before = unit->GetStateChunk();
    // A number that matches none of the identity codes.
    SInt32 otherCode = 0x61626364;
    CFNumberRef other = CFNumberCreate(nullptr, kCFNumberSInt32Type, &otherCode);
    CFStringRef text = AuCfString("text");
    const UInt8 byte = 1;
    CFDataRef data = CFDataCreate(nullptr, &byte, 1);
    struct Case
    {
        const char* name;
        const char* key;
        CFTypeRef value;
    };
    // Each case either replaces one key of the good dictionary with a wrong value, or drops the
    // key when the value is null.
    const Case cases[] = {
        {"other subtype", "subtype", other},    {"other type", "type", other},
        {"other maker", "manufacturer", other}, {"no version", "version", nullptr},
        {"no type", "type", nullptr},           {"no name", "name", nullptr},
        {"no data", "data", nullptr},           {"data as text", "data", text},
        {"name as data", "name", data},         {"subtype as text", "subtype", text},
        {"version as data", "version", data},
    };
    for (const Case& c : cases)
    {
        CFDictionaryRef dict = AuCfDictionaryWith(good, c.key, c.value);
        EXPECT_EQ(unit->TrySetClassInfoDictionary(dict), kAudioUnitErr_InvalidPropertyValue)
            << c.name;
        CFRelease(dict);
        // After every refusal, both the state and the current preset are unchanged.
        EXPECT_EQ(unit->GetStateChunk(), before) << c.name;
        EXPECT_EQ(unit->CurrentPreset().first, 0) << c.name;
    }
    CFRelease(other);
    CFRelease(text);
    CFRelease(data);
    CFRelease(good);
    // An array passed where a dictionary is expected is refused by type.
    CFArrayRef notADictionary = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_EQ(unit->TrySetClassInfoDictionary(reinterpret_cast<CFDictionaryRef>(notADictionary)),
              kAudioUnitErr_InvalidPropertyValue);
    CFRelease(notADictionary);
    CFDictionaryRef null = nullptr;
    // A null dictionary set through the property is refused too.
    EXPECT_EQ(Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, null),
              kAudioUnitErr_InvalidPropertyValue);
}

TEST_F(AuUnitTest, FactoryPresetArrayOwnsItsRecords)
{
    CFArrayRef presets = nullptr;
    ASSERT_EQ(Get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &presets), noErr);
    ASSERT_EQ(CFArrayGetCount(presets), 2);
    // The array's elements are AUPreset records, not CF objects.
    auto* first = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, 0));
    auto* second = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, 1));
    EXPECT_EQ(first->presetNumber, 0);
    EXPECT_EQ(AuCfText(first->presetName), "-");
    EXPECT_EQ(second->presetNumber, 1);
    EXPECT_EQ(AuCfText(second->presetName), "Loud");

    // The array's description uses the records' own description.
    CFStringRef description = CFCopyDescription(presets);
    // The description must include preset 1's number and name, laid out as a record.
    EXPECT_NE(AuCfText(description).find("AUPreset:\npreset number = 1\npreset name = Loud"),
              std::string::npos);
    CFRelease(description);

    // A second array of the same presets compares equal record by record.
    CFArrayRef again = nullptr;
    ASSERT_EQ(Get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &again), noErr);
    // Two separately fetched arrays compare equal.
    EXPECT_TRUE(CFEqual(presets, again));
    CFRelease(again);
    // Each name has one owner, the array's record; releasing the array frees both (a leak or
    // a double release shows under the sanitizers).
    EXPECT_EQ(CFGetRetainCount(second->presetName), 1);
    CFRelease(presets);
}

TEST_F(AuUnitTest, CurrentPresetRestoresAndReportsPresets)
{
    // Preset 1, "Loud", sets gain to 12 and mode to 3.
    ASSERT_EQ(unit->TrySetCurrentPreset(1), noErr);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kGain), 12.0f);
    EXPECT_EQ(unit->GetParameter(AuTestPlugin::kMode), 3.0f);
    auto current = unit->CurrentPreset();
    EXPECT_EQ(current.first, 1);
    EXPECT_EQ(current.second, "Loud");
    AUPreset viaCurrent{};
    // The fetched record's presetName belongs to the caller, who releases it below.
    ASSERT_EQ(Get(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0, &viaCurrent), noErr);
    EXPECT_EQ(viaCurrent.presetNumber, 1);
    CFRelease(viaCurrent.presetName);

    // A preset number that does not exist answers success and changes nothing.
    unit->SetParameter(AuTestPlugin::kGain, -1.0f);
    // Numbers 2, 99 and -1 name no preset. Each returns noErr, leaves the parameters alone and
    // keeps preset 1 current.
    for (SInt32 number : {2, 99, -1})
    {
        EXPECT_EQ(unit->TrySetCurrentPreset(number), noErr);
        EXPECT_EQ(unit->GetParameter(AuTestPlugin::kGain), -1.0f);
        EXPECT_EQ(unit->CurrentPreset().first, 1);
    }
}
