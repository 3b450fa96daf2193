// SPDX-License-Identifier: MIT
#include "Base64.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Reads the chunk's bytes as doubles in native byte order, one per 8 bytes; a trailing partial
// value is dropped, so a 70-byte chunk gives 8 doubles. The empty check skips memcpy when there is
// nothing to copy.
std::vector<double> ValuesIn(const IByteChunk* chunk)
{
    std::vector<double> v(static_cast<size_t>(chunk->Size()) / 8);
    if (!v.empty())
        std::memcpy(v.data(), chunk->GetBytes(), v.size() * 8);
    return v;
}

// The plugin's live parameter state as a new chunk, used as the reference that a stored preset
// must equal byte for byte.
IByteChunk Serialized(TestPlugin& plugin)
{
    IByteChunk chunk;
    plugin.SerializeParams(&chunk);
    return chunk;
}

// The whole file as one string; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A temporary file path, removed when the test ends.
struct TempPath
{
    // mkstemp creates the file under a unique name and the descriptor is closed at once, because
    // the code under test reopens the file by path and overwrites it.
    TempPath()
    {
        char name[] = "/tmp/fw-dump-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
    }
    // Deletes the file even when an assertion ended the test early.
    ~TempPath() { std::remove(path.c_str()); }
    std::string path;
};

// One in-range value per parameter, all different from the defaults; the last two are whole
// numbers so they can also be passed as int arguments.
const std::vector<double> kStored = {-60.5, 120.0, 25.0, 3.5, 75.0, -6.0, 1.0, 1.0};
} // namespace

// On a fresh plugin, preset 0 reads "empty" until StoreDefaultPreset fills it with the live state
// under the given name.
TEST(Presets, DefaultPresetHoldsTheDefaultsOnce)
{
    TestPlugin plugin;
    EXPECT_STREQ(plugin.GetPresetName(0), "empty");
    plugin.StoreDefaultPreset("-", 1);
    ASSERT_EQ(plugin.NPresets(), 1);
    EXPECT_TRUE(plugin.IsPresetInitialized(0));
    EXPECT_STREQ(plugin.GetPresetName(0), "-");
    // The stored chunk must equal the state serialized right now.
    EXPECT_TRUE(plugin.GetPresetChunk(0)->IsEqual(Serialized(plugin)));

    // No free preset is left: a second call changes nothing.
    const IByteChunk before = *plugin.GetPresetChunk(0);
    // Moves a parameter so that a second store, if it wrote anything, would change the chunk.
    plugin.GetParam(2)->SetValueClamped(90.0);
    plugin.StoreDefaultPreset("again", 1);
    EXPECT_STREQ(plugin.GetPresetName(0), "-");
    EXPECT_TRUE(plugin.GetPresetChunk(0)->IsEqual(before));
}

TEST(Presets, StoreDefaultPresetWithoutNameAndOutOfRangeNames)
{
    // With a null name the stored presets are named "Empty" (capital E), unlike the "empty" of an
    // untouched preset. Only the two requested slots are filled, and indices outside 0..2 give an
    // empty name and a null chunk.
    TestPlugin plugin("1-1-0", 3);
    plugin.StoreDefaultPreset(nullptr, 2);
    EXPECT_STREQ(plugin.GetPresetName(0), "Empty");
    EXPECT_STREQ(plugin.GetPresetName(1), "Empty");
    EXPECT_FALSE(plugin.IsPresetInitialized(2));
    EXPECT_STREQ(plugin.GetPresetName(3), "");
    EXPECT_STREQ(plugin.GetPresetName(-1), "");
    EXPECT_EQ(plugin.GetPresetChunk(3), nullptr);
}

TEST(Presets, RestoringAnEmptyPresetMakesAUserPreset)
{
    // Restoring a preset that holds nothing captures the live state into it under a generated
    // name, numbered from 1 in the order such presets are made.
    TestPlugin plugin("1-1-0", 4);
    plugin.StoreDefaultPreset("-", 1);
    // -50 differs from the default, so the chunk shows it holds the live state and not the
    // defaults.
    plugin.GetParam(0)->SetValueClamped(-50.0);
    ASSERT_TRUE(plugin.RestorePreset(2));
    EXPECT_STREQ(plugin.GetPresetName(2), "user preset 1");
    EXPECT_EQ(ValuesIn(plugin.GetPresetChunk(2))[0], -50.0);
    EXPECT_EQ(plugin.GetCurrentPresetIdx(), 2);
    EXPECT_EQ(plugin.presetsRestored, 1);

    // Preset 1 is also still empty (only preset 0 was stored), so it becomes the second user
    // preset.
    ASSERT_TRUE(plugin.RestorePreset(1));
    EXPECT_STREQ(plugin.GetPresetName(1), "user preset 2");
}

TEST(Presets, RestoringAStoredPresetAppliesItAndTellsTheEditor)
{
    // pushes is cleared after AttachEditor so that only what RestorePreset sends gets counted.
    TestPlugin plugin("1-1-0", 2);
    plugin.StoreDefaultPreset("-", 1);
    auto* editor = new FakeEditor();
    plugin.AttachEditor(editor);
    editor->pushes.clear();
    // 300 lies inside parameter 1's range, so it really moves the value away from the stored 20.
    plugin.GetParam(1)->SetValueClamped(300.0);
    plugin.handled.clear();

    // One restore calls the handler for all 8 parameters and sends each one to the editor in plain
    // units, not normalized.
    ASSERT_TRUE(plugin.RestorePreset(0));
    EXPECT_EQ(plugin.GetParam(1)->Value(), 20.0);
    EXPECT_EQ(plugin.handled.size(), 8u);
    EXPECT_EQ(plugin.presetsRestored, 1);
    ASSERT_EQ(editor->pushes.size(), 8u);
    EXPECT_EQ(editor->pushes[1].value, 20.0);
    EXPECT_FALSE(editor->pushes[1].normalized);

    // With 2 presets, indices 2 and -1 are refused and the current index stays where the restore
    // left it.
    EXPECT_FALSE(plugin.RestorePreset(2));
    EXPECT_FALSE(plugin.RestorePreset(-1));
    EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
}

TEST(Presets, RestoreByName)
{
    TestPlugin plugin("1-1-0", 3);
    plugin.StoreDefaultPreset("-", 1);
    // Fills the first free slot, index 1; slot 2 stays empty.
    plugin.MakePresetFromValues("loud", -60.5, 120.0, 25.0, 3.5, 75.0, -6.0, 1, 1);
    plugin.handled.clear();

    // Matching is exact and case-sensitive; a failed lookup changes no parameter, calls no handler
    // and does not turn an empty slot into a user preset.
    EXPECT_FALSE(plugin.RestorePresetByName(""));
    EXPECT_FALSE(plugin.RestorePresetByName(nullptr));
    EXPECT_FALSE(plugin.RestorePresetByName("LOUD"));
    EXPECT_TRUE(plugin.handled.empty());
    EXPECT_EQ(plugin.presetsRestored, 0);
    EXPECT_FALSE(plugin.IsPresetInitialized(2)); // "empty" was not turned into a user preset

    EXPECT_TRUE(plugin.RestorePresetByName("loud"));
    EXPECT_EQ(plugin.Values(), kStored);
    EXPECT_EQ(plugin.GetCurrentPresetIdx(), 1);
}

TEST(Presets, MakePresetFromValuesReadsIntegersForWholeParameters)
{
    // The two trailing arguments are ints because whole-valued parameters are read from the
    // variable arguments as integers. Each call takes the next free slot.
    TestPlugin plugin("1-1-0", 2);
    ASSERT_TRUE(plugin.MakePresetFromValues("v", -60.5, 120.0, 25.0, 3.5, 75.0, -6.0, 1, 1));
    EXPECT_EQ(ValuesIn(plugin.GetPresetChunk(0)), kStored);
    EXPECT_STREQ(plugin.GetPresetName(0), "v");
    ASSERT_TRUE(plugin.MakePresetFromValues("w", 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 0, 1));
    // Both slots are filled, so a third preset has nowhere to go.
    EXPECT_FALSE(plugin.MakePresetFromValues("x", 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 0, 1));
}

TEST(Presets, MakePresetFromNamedParamsFillsTheRestFromCurrentValues)
{
    // Argument 3 is the number of index/value pairs that follow. Parameter 6 takes an int and the
    // others take doubles; any parameter not named keeps its live value, like the 42 set on
    // parameter 4.
    TestPlugin plugin("1-1-0", 3);
    plugin.GetParam(4)->SetValueClamped(42.0);
    ASSERT_TRUE(plugin.MakePresetFromNamedParams("named", 3, 2, 80.0, 6, 1, 0, -30.0));
    // Defaults from a fresh plugin, with the three named values and the live value of parameter 4
    // laid over them.
    std::vector<double> expected = TestPlugin().Values();
    expected[0] = -30.0;
    expected[2] = 80.0;
    expected[4] = 42.0;
    expected[6] = 1.0;
    EXPECT_EQ(ValuesIn(plugin.GetPresetChunk(0)), expected);

    // An unknown index stops the reading: its value's type cannot be known.
    ASSERT_TRUE(plugin.MakePresetFromNamedParams("bad", 2, 1, 99.0, 8, 1.0));
    // Only the pair for index 1 was read before index 8 ended the list. Every other value comes
    // from the live state, which still has the defaults plus 42 on parameter 4, not the values of
    // the first preset.
    expected[0] = -100.0;
    expected[1] = 99.0;
    expected[2] = 50.0;
    expected[6] = 0.0;
    EXPECT_EQ(ValuesIn(plugin.GetPresetChunk(1)), expected);
}

TEST(Presets, MakePresetFromBlobDecodesIntoAZeroFilledChunk)
{
    TestPlugin source;
    for (int i = 0; i < 8; ++i)
        source.GetParam(i)->SetValueClamped(kStored[static_cast<size_t>(i)]);
    const IByteChunk chunk = Serialized(source);
    // The text buffer gets one extra byte for the terminator that Base64Encode writes.
    std::vector<char> text(static_cast<size_t>(Base64EncodedLength(chunk.Size())) + 1);
    Base64Encode(chunk.GetBytes(), chunk.Size(), text.data());

    TestPlugin plugin("1-1-0", 3);
    // The last argument is the size of the decoded chunk, here the 64 bytes of the source state.
    ASSERT_TRUE(plugin.MakePresetFromBlob("blob", text.data(), chunk.Size()));
    EXPECT_TRUE(plugin.GetPresetChunk(0)->IsEqual(chunk));
    ASSERT_TRUE(plugin.RestorePreset(0));
    EXPECT_EQ(plugin.Values(), kStored);

    // Asking for 72 bytes from 64 bytes of data gives a 72-byte chunk whose last 8 bytes are zero,
    // so it reads as a ninth double equal to 0.0.
    ASSERT_TRUE(plugin.MakePresetFromBlob("longer", text.data(), 72));
    const std::vector<double> longer = ValuesIn(plugin.GetPresetChunk(1));
    ASSERT_EQ(longer.size(), 9u);
    EXPECT_EQ(longer[8], 0.0);

    EXPECT_FALSE(plugin.MakePresetFromBlob("negative", text.data(), -1));
}

TEST(Presets, ModifyCurrentPresetRefreshesAndRenames)
{
    // ModifyCurrentPreset copies the live state into the current preset. An empty name keeps the
    // old name and a non-empty one replaces it.
    TestPlugin plugin("1-1-0", 2);
    plugin.StoreDefaultPreset("-", 1);
    plugin.GetParam(5)->SetValueClamped(6.0);
    plugin.ModifyCurrentPreset("");
    EXPECT_STREQ(plugin.GetPresetName(0), "-");
    EXPECT_EQ(ValuesIn(plugin.GetPresetChunk(0))[5], 6.0);
    plugin.ModifyCurrentPreset("warm");
    EXPECT_STREQ(plugin.GetPresetName(0), "warm");
}

TEST(Presets, DropEmptyPresetsKeepsTheOrderOfTheRest)
{
    // "a" goes to slot 0 and restoring empty slot 3 makes "user preset 1" there. Dropping the
    // empty slots 1, 2 and 4 leaves the two stored presets in their old order.
    TestPlugin plugin("1-1-0", 5);
    plugin.MakePresetFromValues("a", 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 0, 1);
    plugin.RestorePreset(3);
    plugin.DropEmptyPresets();
    ASSERT_EQ(plugin.NPresets(), 2);
    EXPECT_STREQ(plugin.GetPresetName(0), "a");
    EXPECT_STREQ(plugin.GetPresetName(1), "user preset 1");
}

TEST(Presets, LongPresetNamesAreCut)
{
    TestPlugin plugin("1-1-0", 1);
    const std::string name(400, 'p');
    plugin.StoreDefaultPreset(name.c_str(), 1);
    // Only the first 255 characters of the name are kept.
    EXPECT_EQ(std::string(plugin.GetPresetName(0)), name.substr(0, 255));
}

namespace
{
// Three presets: the defaults, a stored set and one left empty.
void FillBank(TestPlugin& plugin)
{
    // Called on a plugin with three slots, this leaves slot 2 empty.
    plugin.StoreDefaultPreset("-", 1);
    plugin.MakePresetFromValues("loud", -60.5, 120.0, 25.0, 3.5, 75.0, -6.0, 1, 1);
}
} // namespace

TEST(PresetBank, RoundTrip)
{
    TestPlugin a("1-1-0", 3);
    FillBank(a);
    IByteChunk bank;
    ASSERT_TRUE(a.SerializePresets(&bank));
    // name length + "-" + flag + 64, name length + "loud" + flag + 64, length + "empty" + flag
    EXPECT_EQ(bank.Size(), (4 + 1 + 1 + 64) + (4 + 4 + 1 + 64) + (4 + 5 + 1));

    TestPlugin b("1-1-0", 3);
    // A successful read returns the position just past the last byte it used, here the whole bank.
    EXPECT_EQ(b.UnserializePresets(&bank, 0), bank.Size());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(b.GetPresetName(i), a.GetPresetName(i));
        EXPECT_EQ(b.IsPresetInitialized(i), a.IsPresetInitialized(i));
        if (a.IsPresetInitialized(i))
        {
            // Each preset holds its state as applied, so a default below its parameter's
            // range (SubOrder 1 on 1.5..4.5) comes back limited to the range.
            ASSERT_TRUE(a.RestorePreset(i));
            // Restoring preset i in a makes a's live state what preset i holds, so b's copy must
            // match it.
            EXPECT_TRUE(b.GetPresetChunk(i)->IsEqual(Serialized(a)));
        }
    }
    // The current preset (0) is restored at the end.
    ASSERT_TRUE(a.RestorePreset(0));
    EXPECT_EQ(b.Values(), a.Values());
    EXPECT_EQ(b.GetParam(3)->Value(), 1.5);
}

TEST(PresetBank, TruncatedBanksFailWithoutReadingPastTheEnd)
{
    TestPlugin a("1-1-0", 3);
    FillBank(a);
    IByteChunk bank;
    a.SerializePresets(&bank);
    // Every truncation length from 0 to one byte short is tried, so each field boundary and each
    // point inside a field gets cut.
    for (int n = 0; n < bank.Size(); ++n)
    {
        SCOPED_TRACE(testing::Message() << n << " bytes");
        IByteChunk cut = bank;
        cut.Resize(n);
        TestPlugin b("1-1-0", 3);
        EXPECT_EQ(b.UnserializePresets(&cut, 0), -1);
        // A preset whose state could not be read is not marked as stored.
        for (int i = 0; i < 3; ++i)
            if (b.IsPresetInitialized(i))
            {
                // A preset that counts as stored must hold the full 64-byte state, never a partial
                // read.
                EXPECT_EQ(b.GetPresetChunk(i)->Size(), 64);
            }
    }
}

TEST(PresetBank, LengthFieldsPastTheEndReadAsFailure)
{
    // 1000 runs past the 3 bytes that follow, -5 is negative, and the largest int32 would overflow
    // an int if added to the read position.
    for (int32_t length : {1000, -5, 0x7fffffff})
    {
        SCOPED_TRACE(length);
        IByteChunk bank;
        bank.Put(length);
        bank.PutBytes("abc", 3);
        TestPlugin b("1-1-0", 2);
        b.StoreDefaultPreset("-", 1);
        EXPECT_EQ(b.UnserializePresets(&bank, 0), -1);
        // After the failed read, the preset that was stored before keeps its name and state.
        EXPECT_STREQ(b.GetPresetName(0), "-");
        EXPECT_TRUE(b.IsPresetInitialized(0));
    }
}

TEST(PresetBank, ByteChunkStringReads)
{
    IByteChunk chunk;
    // Each string field is a 4-byte length followed by its characters, so "hello" fills bytes 0..8
    // and the empty string fills bytes 9..12, which the return values below confirm.
    chunk.PutStr("hello");
    chunk.PutStr("");
    char out[4] = "old";
    // The 4-byte buffer takes three characters plus the terminator; the returned position 9 still
    // skips the whole field.
    EXPECT_EQ(chunk.GetStr(out, sizeof(out), 0), 9);
    EXPECT_STREQ(out, "hel"); // cut to the field
    std::strcpy(out, "old");
    EXPECT_EQ(chunk.GetStr(out, sizeof(out), 9), 13);
    EXPECT_STREQ(out, "old"); // an empty text leaves the field alone
    // Position 10 leaves only 3 bytes, which is too few for a length field.
    EXPECT_EQ(chunk.GetStr(out, sizeof(out), 10), -1);
    EXPECT_EQ(chunk.GetStr(out, sizeof(out), -4), -1);
    int32_t v = 0;
    EXPECT_EQ(chunk.Get(&v, 10), -1);
    // At position 9 the int32 read gets the empty string's length field and ends at 13.
    EXPECT_EQ(chunk.Get(&v, 9), 13);
}

TEST(DeveloperDumps, PresetSourcePrintsEachKindInItsForm)
{
    // Parameter 6 is set to 1 so the dump shows a changed value. The quotes in the preset name
    // must come out escaped in the generated source.
    TestPlugin plugin("1-1-0", 1);
    plugin.StoreDefaultPreset("a \"quoted\" name", 1);
    plugin.GetParam(6)->SetValueClamped(1.0);
    const char* names[] = {"kThreshold", "kPhantomFreq", "kPhantomMix", "kSubOrder",
                           "kSubMix",    "kOutGain",     "kMonoOut",    "kAdaptivePhant"};
    TempPath file;
    ASSERT_TRUE(plugin.WritePresetSource(file.path.c_str(), names));
    const std::string text = ReadFile(file.path);
    // Double parameters print with six decimals, while the two whole-valued ones print as plain
    // integers.
    EXPECT_EQ(text, "MakePresetFromNamedParams(\"a \\\"quoted\\\" name\", 8,\n"
                    "  kThreshold, -100.000000,\n"
                    "  kPhantomFreq, 20.000000,\n"
                    "  kPhantomMix, 50.000000,\n"
                    "  kSubOrder, 1.000000,\n"
                    "  kSubMix, 0.000000,\n"
                    "  kOutGain, 0.000000,\n"
                    "  kMonoOut, 1,\n"
                    "  kAdaptivePhant, 0);\n");
    // A path that cannot be opened makes the write return false.
    EXPECT_FALSE(plugin.WritePresetSource("/nonexistent-dir/x.txt", names));
}

namespace
{
// Three parameters, one each of bool, enum and double, so the dump has to print every kind.
class KindsPlugin : public BarePlugin
{
public:
    KindsPlugin()
        : BarePlugin(TestInstanceInfo(), 3, "1-1-0", 1, "Kinds", "", "Maker", 0x10000, 1, 2, 0,
                     false, false, false)
    {
        GetParam(0)->DefineBool("On", true);
        GetParam(1)->DefineEnum("Mode", 2, 4);
        GetParam(2)->DefineDouble("Mix", 0.25, 0, 1, 0.01);
    }
};
} // namespace

TEST(DeveloperDumps, PresetSourcePrintsBoolsAsWordsAndIndicesWithoutNames)
{
    KindsPlugin plugin;
    TempPath file;
    // With no names array the parameters are printed by index. No preset was stored, so the name
    // is "empty".
    ASSERT_TRUE(plugin.WritePresetSource(file.path.c_str(), nullptr));
    EXPECT_EQ(ReadFile(file.path), "MakePresetFromNamedParams(\"empty\", 3,\n"
                                   "  0, true,\n"
                                   "  1, 2,\n"
                                   "  2, 0.250000);\n");
}

TEST(DeveloperDumps, BlobsRecreateTheState)
{
    // Preset 0 holds the defaults under "-", while the live state is then changed to kStored.
    TestPlugin plugin("1-1-0", 2);
    plugin.StoreDefaultPreset("-", 1);
    for (int i = 0; i < 8; ++i)
        plugin.GetParam(i)->SetValueClamped(kStored[static_cast<size_t>(i)]);
    TempPath file;
    // The blob is written under the current preset's name but holds the live state, not the stored
    // chunk.
    ASSERT_TRUE(plugin.WritePresetBlob(file.path.c_str()));
    const std::string text = ReadFile(file.path);
    const std::string prefix = "MakePresetFromBlob(\"-\", \"";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    // The base64 text lies between the prefix and the next quote.
    const std::string blob =
        text.substr(prefix.size(), text.find('"', prefix.size()) - prefix.size());
    EXPECT_NE(text.find("\", 64);\n"), std::string::npos) << text;

    TestPlugin other("1-1-0", 1);
    // Decoding the 64-byte blob into another plugin brings back exactly kStored.
    ASSERT_TRUE(other.MakePresetFromBlob("copy", blob.c_str(), 64));
    ASSERT_TRUE(other.RestorePreset(0));
    EXPECT_EQ(other.Values(), kStored);

    // Slot 1 is empty, so the restore captures the live kStored state as "user preset 1". The bank
    // dump then holds a call per preset, and that one must carry the same blob.
    plugin.RestorePreset(1);
    TempPath bankFile;
    ASSERT_TRUE(plugin.WriteBankBlob(bankFile.path.c_str()));
    const std::string bank = ReadFile(bankFile.path);
    EXPECT_EQ(bank.compare(0, prefix.size(), prefix), 0);
    EXPECT_NE(bank.find("MakePresetFromBlob(\"user preset 1\", \"" + blob + "\", 64);\n"),
              std::string::npos)
        << bank;
}
