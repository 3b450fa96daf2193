// SPDX-License-Identifier: MIT
// CoreFoundation objects of the stand-in: counting, collections and their callbacks, numbers,
// formatted text, and bundles read from Info.plist.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Converts through a 512-byte buffer. A string that does not fit fails the test through
// EXPECT_TRUE instead of aborting it.
std::string Text(CFStringRef s)
{
    char buf[512] = {};
    EXPECT_TRUE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8));
    return buf;
}

// Returns an owned string with a retain count of 1, which the caller must release.
CFStringRef Make(const char* s)
{
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

/// Element callbacks that count what the collection does with its elements.
struct Counts
{
    int retains = 0;
    int releases = 0;
};
// One global, because the callbacks get no context pointer. ArrayUsesItsElementCallbacks resets it
// before use.
Counts gCounts;

// Returns the element unchanged, so the array stores the caller's own pointers.
const void* CountRetain(CFAllocatorRef, const void* v)
{
    ++gCounts.retains;
    return v;
}
void CountRelease(CFAllocatorRef, const void*)
{
    ++gCounts.releases;
}
// Elements are pointers to int, so the description reads the pointed-to value. CFCopyDescription
// of the array calls this for each element.
CFStringRef Describe(const void* v)
{
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("item %d"),
                                    *static_cast<const int*>(v));
}
// Compares the pointed-to ints, so distinct addresses holding equal values, such as b and c, count
// as equal.
Boolean SameInt(const void* a, const void* b)
{
    return *static_cast<const int*>(a) == *static_cast<const int*>(b);
}

} // namespace

TEST(CfObjects, RetainAndReleaseCount)
{
    CFStringRef s = Make("abc");
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRetain(s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    // This release drops the last reference, and s is not touched again.
    CFRelease(s);
    // Constant strings are shared and never freed.
    EXPECT_EQ(CFSTR("same"), CFSTR("same"));
    // Releasing a constant string must leave it usable, which the next line checks.
    CFRelease(CFSTR("same"));
    EXPECT_EQ(Text(CFSTR("same")), "same");
    // A null release aborts with a message containing "null reference".
    EXPECT_DEATH(CFRelease(nullptr), "null reference");
}

TEST(CfObjects, DictionaryRetainsWithTypeCallbacksOnly)
{
    CFStringRef key = Make("key");
    CFStringRef value = Make("value");
    CFMutableDictionaryRef typed = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(typed, key, value);
    // Each is at 2: one reference from Make and one from the type callbacks' retain.
    EXPECT_EQ(CFGetRetainCount(key), 2);
    EXPECT_EQ(CFGetRetainCount(value), 2);
    // Look-up compares keys by value, not address.
    CFStringRef sameKey = Make("key");
    EXPECT_EQ(CFDictionaryGetValue(typed, sameKey), value);
    CFStringRef other = Make("other");
    CFDictionarySetValue(typed, sameKey, other); // replaces, releases the old value
    // The replaced value goes back to Make's single reference.
    EXPECT_EQ(CFGetRetainCount(value), 1);
    EXPECT_EQ(CFDictionaryGetCount(typed), 1);
    CFDictionaryAddValue(typed, key, value); // present: not replaced
    EXPECT_EQ(CFDictionaryGetValue(typed, key), other);

    // CFEqual compares contents, so a copy equals its source until one of them changes.
    CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(nullptr, 0, typed);
    EXPECT_TRUE(CFEqual(copy, typed));
    // Removing the key from the copy leaves typed untouched, so the two now differ.
    CFDictionaryRemoveValue(copy, key);
    EXPECT_FALSE(CFEqual(copy, typed));
    EXPECT_FALSE(CFDictionaryContainsKey(copy, key));
    CFRelease(copy);
    CFRelease(typed);
    // Releasing both dictionaries brings key and other back to one reference each.
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(other), 1);

    // With null callbacks, nothing is retained and keys compare by pointer.
    CFMutableDictionaryRef plain = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    CFDictionarySetValue(plain, key, value);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFDictionaryGetValue(plain, sameKey), nullptr); // compared by address
    CFRelease(plain);
    // Each of the four strings made with Make owes exactly one release.
    for (CFStringRef s : {key, value, sameKey, other})
        CFRelease(s);
}

TEST(CfObjects, ArrayUsesItsElementCallbacks)
{
    gCounts = Counts();
    int a = 1, b = 2, c = 2;
    const void* values[] = {&a, &b};
    // Fields in order are version, retain, release, copyDescription and equal.
    CFArrayCallBacks callbacks = {0, CountRetain, CountRelease, Describe, SameInt};
    CFArrayRef array = CFArrayCreate(nullptr, values, 2, &callbacks);
    // One retain per element at creation.
    EXPECT_EQ(gCounts.retains, 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), &b);
    CFStringRef description = CFCopyDescription(array);
    // Elements appear one per line, indented by four spaces, inside parentheses.
    EXPECT_EQ(Text(description), "(\n    item 1\n    item 2\n)");
    CFRelease(description);
    const void* others[] = {&a, &c};
    // c has a different address from b but the same value, so SameInt makes the two arrays equal.
    CFArrayRef equal = CFArrayCreate(nullptr, others, 2, &callbacks);
    EXPECT_TRUE(CFEqual(array, equal));
    CFRelease(equal);
    CFRelease(array);
    // Two elements in each of two arrays make four releases.
    EXPECT_EQ(gCounts.releases, 4);
    // With null callbacks, the elements are stored as raw pointers and not retained.
    CFArrayRef one = CFArrayCreate(nullptr, values, 1, nullptr);
    // Index 1 of a one-element array aborts with "index outside".
    EXPECT_DEATH(CFArrayGetValueAtIndex(one, 1), "index outside");
    CFRelease(one);
}

TEST(CfObjects, NumbersConvertAndSayWhenTheyLose)
{
    struct Case
    {
        double stored;
        CFNumberType as;
        double expected;
        bool exact;
    };
    // Each value is stored as Float64 and read back as another type. The result is exact only when
    // nothing changes: 3.5 becomes 3, 300 clamps to SInt8's maximum of 127, and 0.1 is not
    // representable as a Float32, so it is compared with 0.1f.
    const Case cases[] = {
        {3.0, kCFNumberSInt32Type, 3.0, true},
        {3.5, kCFNumberSInt32Type, 3.0, false},
        {-2.0, kCFNumberSInt8Type, -2.0, true},
        {300.0, kCFNumberSInt8Type, 127.0, false}, // saturates
        {0.1, kCFNumberFloat32Type, 0.1f, false},
        {0.5, kCFNumberFloat64Type, 0.5, true},
    };
    for (const Case& c : cases)
    {
        CFNumberRef n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &c.stored);
        double got = 0;
        Boolean exact = false;
        switch (c.as)
        {
        case kCFNumberSInt32Type:
        {
            SInt32 v = 0;
            exact = CFNumberGetValue(n, c.as, &v);
            got = v;
            break;
        }
        case kCFNumberSInt8Type:
        {
            SInt8 v = 0;
            exact = CFNumberGetValue(n, c.as, &v);
            got = v;
            break;
        }
        case kCFNumberFloat32Type:
        {
            Float32 v = 0;
            exact = CFNumberGetValue(n, c.as, &v);
            got = v;
            break;
        }
        // Float64 is read straight into got.
        default:
            exact = CFNumberGetValue(n, c.as, &got);
        }
        EXPECT_EQ(got, c.expected) << c.stored;
        EXPECT_EQ(exact != 0, c.exact) << c.stored;
        CFRelease(n);
    }
    // Widening an SInt32 to SInt64 loses nothing, so CFNumberGetValue returns true.
    SInt32 big = 0x71637366;
    CFNumberRef code = CFNumberCreate(nullptr, kCFNumberSInt32Type, &big);
    SInt64 wide = 0;
    EXPECT_TRUE(CFNumberGetValue(code, kCFNumberSInt64Type, &wide));
    EXPECT_EQ(wide, 0x71637366);
    // Created from an SInt32, so it is not a float type.
    EXPECT_FALSE(CFNumberIsFloatType(code));
    CFRelease(code);
}

TEST(CfObjects, FormattedText)
{
    struct Case
    {
        CFStringRef made;
        const char* expected;
    };
    CFStringRef inner = Make("name");
    // %@ takes a CF object and the rest follow printf. 1.005 as a double lies just below 1.005, so
    // %.2f gives 1.00. %5s pads to width 5, %*d takes its width of 4 from the arguments, and a
    // null %@ prints "(null)".
    const Case cases[] = {
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("n = %d, %@"), 7, inner), "n = 7, name"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%.2f|%5s|%%|%ld"), 1.005, "ab", 12L),
         "1.00|   ab|%|12"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%*d|%x"), 4, 5, 255u), "   5|ff"},
        {CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), nullptr), "(null)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(c.made), c.expected);
        CFRelease(c.made);
    }
    CFRelease(inner);
}

TEST(CfObjects, TextLengthsAndCopies)
{
    CFStringRef s = Make("a\xC3\xA9\xF0\x9D\x84\x9E"); // a, e-acute, G clef
    EXPECT_EQ(CFStringGetLength(s), 4);                // 1 + 1 + 2 UTF-16 units
    char small[4];
    // The text needs 7 UTF-8 bytes plus a terminator, which cannot fit in 4.
    EXPECT_FALSE(CFStringGetCString(s, small, sizeof small, kCFStringEncodingUTF8));
    char ascii[32];
    // Non-ASCII characters cannot be converted to ASCII.
    EXPECT_FALSE(CFStringGetCString(s, ascii, sizeof ascii, kCFStringEncodingASCII));
    CFRelease(s);
    CFStringRef number = Make("-12.25dB");
    // The leading number is parsed and the trailing "dB" is ignored. The int value truncates
    // -12.25 to -12.
    EXPECT_EQ(CFStringGetDoubleValue(number), -12.25);
    EXPECT_EQ(CFStringGetIntValue(number), -12);
    CFRelease(number);
    const UInt8 bytes[] = {1, 2, 3};
    CFDataRef data = CFDataCreate(nullptr, bytes, 3);
    UInt8 out[2] = {};
    // Location 1, length 2 copies the second and third bytes.
    CFDataGetBytes(data, CFRangeMake(1, 2), out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    // Location 2, length 2 would reach index 3 of three-byte data, so the call aborts.
    EXPECT_DEATH(CFDataGetBytes(data, CFRangeMake(2, 2), out), "range outside");
    CFRelease(data);
}

// Each test gets a fresh bundle directory under a new temporary directory. Info.plist is written
// by the test itself.
class CfBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/subra-bundle-XXXXXX";
        // mkdtemp fills in the XXXXXX of tmpl, and root copies the result before tmpl goes out of
        // scope.
        root = mkdtemp(tmpl);
        path = root + "/Thing.component";
        mkdir(path.c_str(), 0755);
        mkdir((path + "/Contents").c_str(), 0755);
        mkdir((path + "/Contents/Resources").c_str(), 0755);
        // A resource file for CFBundleCopyResourceURL to find.
        std::ofstream(path + "/Contents/Resources/dummy.txt") << "x";
    }
    void TearDown() override
    {
        // Files go first because rmdir removes only empty directories.
        std::remove((path + "/Contents/Resources/dummy.txt").c_str());
        std::remove((path + "/Contents/Info.plist").c_str());
        rmdir((path + "/Contents/Resources").c_str());
        rmdir((path + "/Contents").c_str());
        rmdir(path.c_str());
        rmdir(root.c_str());
    }
    void WritePlist(const std::string& text)
    {
        // Overwrites any earlier Info.plist, so MalformedPlistsGiveNoBundle can reuse one bundle
        // for every case.
        std::ofstream(path + "/Contents/Info.plist") << text;
    }
    CFBundleRef Open()
    {
        // The final true marks the URL as a directory.
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
            static_cast<CFIndex>(path.size()), true);
        CFBundleRef b = CFBundleCreate(nullptr, url);
        CFRelease(url);
        return b;
    }
    std::string root, path;
};

TEST_F(CfBundleTest, InfoPlistValuesAreRead)
{
    // The plist exercises a comment, entities, an array of integer, real, true and empty dict, and
    // a data element.
    WritePlist(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- a comment -->
  <key>CFBundleIdentifier</key><string>com.example.thing</string>
  <key>Name</key><string>Tom &amp; Jerry &lt;3</string>
  <key>List</key><array><integer>327688</integer><real>2.5</real><true/><dict/></array>
  <key>Blob</key><data>YWJj</data>
</dict>
</plist>)");
    CFBundleRef b = Open();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Text(CFBundleGetIdentifier(b)), "com.example.thing");
    // While it lives, the bundle can be found by its identifier. After the release below it can no
    // longer be found.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.example.thing")), b);
    auto name = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(b, CFSTR("Name")));
    EXPECT_EQ(Text(name), "Tom & Jerry <3");
    auto list = static_cast<CFArrayRef>(CFBundleGetValueForInfoDictionaryKey(b, CFSTR("List")));
    ASSERT_EQ(CFArrayGetCount(list), 4);
    SInt32 version = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(list, 0)), kCFNumberSInt32Type,
                     &version);
    EXPECT_EQ(version, 327688);
    Float64 real = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(list, 1)),
                     kCFNumberFloat64Type, &real);
    EXPECT_EQ(real, 2.5);
    // An empty dict element still yields a dictionary object.
    EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(list, 3)), CFDictionaryGetTypeID());
    auto blob = static_cast<CFDataRef>(CFBundleGetValueForInfoDictionaryKey(b, CFSTR("Blob")));
    ASSERT_EQ(CFDataGetLength(blob), 3);
    EXPECT_EQ(CFDataGetBytePtr(blob)[2], 'c');

    CFURLRef dummy = CFBundleCopyResourceURL(b, CFSTR("dummy"), CFSTR("txt"), nullptr);
    ASSERT_NE(dummy, nullptr);
    CFStringRef dummyPath = CFURLCopyFileSystemPath(dummy, kCFURLPOSIXPathStyle);
    // The resource URL points into Contents/Resources under the bundle path.
    EXPECT_EQ(Text(dummyPath), path + "/Contents/Resources/dummy.txt");
    CFRelease(dummyPath);
    CFRelease(dummy);
    EXPECT_EQ(CFBundleCopyResourceURL(b, CFSTR("missing"), CFSTR("png"), nullptr), nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(b)); // no CFBundleExecutable
    CFRelease(b);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.example.thing")), nullptr);
}

TEST_F(CfBundleTest, MalformedPlistsGiveNoBundle)
{
    const char* broken[] = {
        "",
        "<plist><dict><key>a</key></dict></plist>",           // key without value
        "<plist><dict><key>a</key><string>b</dict></plist>",  // unclosed string
        "<plist><array><integer>x</integer></array></plist>", // not a number
        "<plist><string>top level is not a dictionary</string></plist>",
    };
    // Each case rewrites Info.plist in the same bundle directory before opening it.
    for (const char* text : broken)
    {
        WritePlist(text);
        CFBundleRef b = Open();
        EXPECT_EQ(b, nullptr) << text;
        // Released in case a bundle is made anyway, so a failing expectation does not leak it.
        if (b)
            CFRelease(b);
    }
}
