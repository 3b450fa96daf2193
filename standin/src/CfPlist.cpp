// SPDX-License-Identifier: MIT
// A reader for XML property lists (the format of a bundle's Info.plist).
#include "CfObject.h"

#include <cstdlib>
#include <cstring>

using namespace standin;

namespace
{

// Reads by recursive descent with a single cursor, mPos. Each read function returns a new
// reference, or null after recording why through Fail. The text is held by reference, so it must
// outlive the reader.
class PlistReader
{
public:
    /// Containers nested deeper than this are refused: the reader recurses once per level, and
    /// an Info.plist has a handful.
    static constexpr int kMaxDepth = 256;

    explicit PlistReader(const std::string& text) : mText(text) {}

    // The steps run in order: skip the prolog, match "<plist" and any attributes up to '>', read
    // exactly one value, then require "</plist>". Anything after the closing tag is not examined.
    CFTypeRef ReadDocument()
    {
        SkipMisc();
        if (!Expect("<plist"))
            return Fail("expected <plist>");
        if (!SkipTo('>'))
            return Fail("the <plist> tag is not closed");
        CFTypeRef value = ReadValue();
        SkipMisc();
        // A value that parsed without a closing tag is released here so it does not leak. If
        // ReadValue already failed, its message stays the recorded one, because Fail keeps only
        // the first.
        if (!value || !Expect("</plist>"))
        {
            if (value)
                CFRelease(value);
            return Fail("expected </plist>");
        }
        return value;
    }

    /// What went wrong first, with its line and column.
    std::string Error() const
    {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < mErrorPos && i < mText.size(); ++i)
        {
            if (mText[i] == '\n')
            {
                ++line;
                column = 1;
            }
            else
                ++column;
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
               mError;
    }

private:
    /// Records the first failure (the innermost, which says the most) and its place.
    std::nullptr_t Fail(const std::string& what)
    {
        // As the recursion unwinds, each outer caller fails too. Keeping only the first message
        // and position preserves the innermost cause. Returning nullptr lets callers write "return
        // Fail(...)" where a CFTypeRef is expected.
        if (mError.empty())
        {
            mError = what;
            mErrorPos = mPos;
        }
        return nullptr;
    }

    /// Skips white space, the XML declaration, the document type and comments.
    void SkipMisc()
    {
        for (;;)
        {
            while (mPos < mText.size() && std::strchr(" \t\r\n", mText[mPos]))
                ++mPos;
            // Processing instructions and the document type are skipped up to the next '>'.
            if (StartsWith("<?") || StartsWith("<!DOCTYPE"))
                SkipTo('>');
            else if (StartsWith("<!--"))
            {
                size_t end = mText.find("-->", mPos);
                // An unterminated comment consumes the rest of the text, so the next Expect fails.
                mPos = end == std::string::npos ? mText.size() : end + 3;
            }
            else
                return;
        }
    }

    // std::string::compare clips at the end of the text, so a prefix cut short by the end of the
    // input does not match. mPos never passes the text's size, because every advance stops at or
    // before the end.
    bool StartsWith(const char* s) const { return mText.compare(mPos, std::strlen(s), s) == 0; }

    bool Expect(const char* s)
    {
        if (!StartsWith(s))
            return false;
        mPos += std::strlen(s);
        return true;
    }

    bool SkipTo(char c)
    {
        size_t end = mText.find(c, mPos);
        if (end == std::string::npos)
            return false;
        mPos = end + 1;
        return true;
    }

    /// Reads "<tag>" or "<tag/>"; returns the tag name, sets selfClosing.
    bool ReadOpenTag(std::string& name, bool& selfClosing)
    {
        SkipMisc();
        // A closing tag or any non-'<' character means no value starts here.
        if (mPos >= mText.size() || mText[mPos] != '<' || StartsWith("</"))
            return false;
        size_t end = mText.find('>', mPos);
        if (end == std::string::npos)
            return false;
        std::string inner = mText.substr(mPos + 1, end - mPos - 1);
        mPos = end + 1;
        // For "<true/>", inner is "true/": selfClosing becomes true and the name becomes "true".
        // Anything after the first white space is dropped, so "<string a='1'>" yields "string".
        selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing)
            inner.pop_back();
        size_t space = inner.find_first_of(" \t\r\n");
        name = inner.substr(0, space);
        return !name.empty();
    }

    bool ReadText(const std::string& tag, std::string& out)
    {
        // Takes the text up to the first matching close tag, so nested elements are not recognised
        // inside. Only the five named entities are decoded; "&#65;" stays literal, and "&amp;lt;"
        // becomes "&lt;" because decoding happens once.
        std::string close = "</" + tag + ">";
        size_t end = mText.find(close, mPos);
        if (end == std::string::npos)
            return false;
        std::string raw = mText.substr(mPos, end - mPos);
        mPos = end + close.size();
        out.clear();
        for (size_t i = 0; i < raw.size(); ++i)
        {
            if (raw[i] != '&')
            {
                out += raw[i];
                continue;
            }
            static const char* const names[][2] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
            bool matched = false;
            for (auto& n : names)
                if (raw.compare(i, std::strlen(n[0]), n[0]) == 0)
                {
                    out += n[1];
                    // Advances past the rest of the entity; the loop's ++i supplies the last step.
                    i += std::strlen(n[0]) - 1;
                    matched = true;
                    break;
                }
            if (!matched)
                out += '&';
        }
        return true;
    }

    CFTypeRef ReadValue()
    {
        std::string tag;
        bool selfClosing = false;
        SkipMisc();
        // The start of the tag is remembered so that depth and unknown-element errors point at the
        // tag, not past it.
        const size_t at = mPos;
        if (!ReadOpenTag(tag, selfClosing))
            return Fail("expected a value");
        if (tag == "true" || tag == "false")
        {
            if (!selfClosing && !Expect(("</" + tag + ">").c_str()))
                return Fail("expected </" + tag + ">");
            // Booleans become 32-bit numbers holding 1 or 0.
            SInt32 v = tag == "true";
            return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
        }
        // Only non-empty containers recurse, so only they count against the limit. mDepth is the
        // number of open ReadDict and ReadArray frames; with kMaxDepth at 256, the 257th nested
        // opening tag is refused.
        if ((tag == "dict" || tag == "array") && !selfClosing && mDepth >= kMaxDepth)
        {
            mPos = at;
            return Fail("containers nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        if (tag == "dict")
            return selfClosing
                       ? CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                   &kCFTypeDictionaryValueCallBacks)
                       : ReadDict();
        if (tag == "array")
            return selfClosing ? CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)
                               : ReadArray();
        std::string text;
        // A self-closing scalar gets empty text: "<string/>" gives an empty string, while
        // "<integer/>" fails with no number.
        if (!selfClosing && !ReadText(tag, text))
            return Fail("<" + tag + "> is not closed");
        if (tag == "string")
            return CfMakeString(text);
        if (tag == "integer")
        {
            char* end = nullptr;
            // Base 0 accepts prefixes, so "0x1F" gives 31 and "017" gives 15. Trailing characters
            // are ignored, so "12abc" gives 12.
            SInt64 v = std::strtoll(text.c_str(), &end, 0);
            if (end == text.c_str())
                return Fail("<integer> holds no number");
            return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
        }
        if (tag == "real")
        {
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            if (end == text.c_str())
                return Fail("<real> holds no number");
            return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
        }
        // Decoding data never fails; characters outside the alphabet are ignored.
        if (tag == "data")
            return DecodeBase64(text);
        mPos = at;
        return Fail("unknown element <" + tag + ">");
    }

    CFTypeRef ReadDict()
    {
        // Nesting raises mDepth for this frame and lowers it on every return path.
        Nesting nesting(mDepth);
        CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        for (;;)
        {
            SkipMisc();
            if (Expect("</dict>"))
                return dict;
            std::string tag, key;
            bool selfClosing = false;
            const size_t at = mPos;
            // Each entry must begin with a non-self-closing <key>; empty key text is accepted. On
            // a mismatch, the cursor goes back to the tag so the error position points at it.
            if (!ReadOpenTag(tag, selfClosing) || tag != "key" || selfClosing ||
                !ReadText("key", key))
            {
                mPos = at;
                Fail("expected <key> or </dict>");
                break;
            }
            CFTypeRef value = ReadValue();
            if (!value)
                break;
            CFStringRef k = CfMakeString(key);
            // A repeated key replaces the earlier value, as CFDictionarySetValue does.
            CFDictionarySetValue(dict, k, value);
            CFRelease(k);
            CFRelease(value);
        }
        // On any failure the partial dictionary is released and null goes up the chain. The reason
        // is already recorded, either by the inner ReadValue or by the Fail above.
        CFRelease(dict);
        return nullptr;
    }

    CFTypeRef ReadArray()
    {
        Nesting nesting(mDepth);
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (;;)
        {
            SkipMisc();
            if (Expect("</array>"))
                return array;
            CFTypeRef value = ReadValue();
            if (!value)
                break;
            CFArrayAppendValue(array, value);
            CFRelease(value);
        }
        // The partial array is released on failure, just as in ReadDict.
        CFRelease(array);
        return nullptr;
    }

    // Collects six bits per alphabet character and emits a byte whenever eight are available;
    // fewer than eight leftover bits are dropped. For example, "TWE=" gives 19, 22 and 4, which
    // yield the bytes 77 and 97 ("Ma"), and the '=' is skipped.
    static CFTypeRef DecodeBase64(const std::string& text)
    {
        std::vector<UInt8> bytes;
        unsigned bits = 0;
        int count = 0;
        for (char c : text)
        {
            int v;
            if (c >= 'A' && c <= 'Z')
                v = c - 'A';
            else if (c >= 'a' && c <= 'z')
                v = c - 'a' + 26;
            else if (c >= '0' && c <= '9')
                v = c - '0' + 52;
            else if (c == '+')
                v = 62;
            else if (c == '/')
                v = 63;
            else
                continue;
            // Only the low count bits matter, so shifting older bits out of the unsigned value
            // does no harm.
            bits = (bits << 6) | static_cast<unsigned>(v);
            count += 6;
            if (count >= 8)
            {
                count -= 8;
                bytes.push_back(static_cast<UInt8>((bits >> count) & 0xFF));
            }
        }
        return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    }

    /// Counts one level of nesting for its lifetime.
    struct Nesting
    {
        explicit Nesting(int& depth) : mDepth(depth) { ++mDepth; }
        ~Nesting() { --mDepth; }
        int& mDepth;
    };

    const std::string& mText;
    size_t mPos = 0;
    int mDepth = 0;
    std::string mError;
    size_t mErrorPos = 0;
};

} // namespace

namespace standin
{

// error is written only when parsing fails, and only if the caller passed a place for it.
CFTypeRef CfParseXmlPlist(const std::string& text, std::string* error)
{
    PlistReader reader(text);
    CFTypeRef value = reader.ReadDocument();
    if (!value && error)
        *error = reader.Error();
    return value;
}

} // namespace standin

extern "C" {

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags,
                                               CFPropertyListFormat* format, CFErrorRef* error)
{
    // The data's type is checked before its bytes are read as UTF-8 text.
    CfCheckType(data, kCfTypeData, "CFPropertyListCreateWithData");
    const std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                           static_cast<size_t>(CFDataGetLength(data)));
    std::string why;
    CFTypeRef value = CfParseXmlPlist(text, &why);
    if (value && format)
        *format = kCFPropertyListXMLFormat_v1_0;
    if (!value && error)
        *error = CfMakeError(0, "not a property list: " + why);
    return value;
}

} // extern "C"
