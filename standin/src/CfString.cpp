// SPDX-License-Identifier: MIT
#include "CfObject.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

using namespace standin;

// Assumes other is a string. It compares raw UTF-8 bytes, so texts with different Unicode
// normalisation are unequal.
bool __CFString::Equals(const CfObject& other) const
{
    return text == static_cast<const __CFString&>(other).text;
}

CFHashCode __CFString::Hash() const
{
    // The hash comes from the same text that Equals compares, so equal strings hash equally.
    return std::hash<std::string>()(text);
}

namespace standin
{

const std::string& CfText(CFStringRef s)
{
    // A null reference reads as a shared empty string; any non-null reference must be a string.
    static const std::string empty;
    if (!s)
        return empty;
    return static_cast<const __CFString*>(CfCheckType(s, kCfTypeString, "CFString"))->text;
}

CFStringRef CfMakeString(std::string text)
{
    return new __CFString(std::move(text));
}

} // namespace standin

namespace
{

/// Number of UTF-16 code units of a UTF-8 text (malformed bytes count one each).
CFIndex Utf16Length(const std::string& s)
{
    // Each lead byte decides a sequence length of 1 to 4. Four-byte sequences count as two UTF-16
    // units (a surrogate pair). Example: "é😀" is 2 + 4 bytes, which gives 1 + 2 = 3. Continuation
    // bytes are not checked.
    CFIndex n = 0;
    for (size_t i = 0; i < s.size();)
    {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text counts as one unit per byte.
        if (i + len > s.size())
            len = 1;
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

std::string FormatArguments(const std::string& format, va_list args)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
        {
            out += format[i];
            continue;
        }
        // One conversion: flags, width, precision, length, then the conversion letter.
        size_t j = i + 1;
        // The directive is rebuilt piece by piece for snprintf. The length modifier is kept apart
        // so it can be dropped for int and double conversions.
        std::string directive = "%";
        while (j < format.size() && std::strchr("-+ #0'", format[j]))
            directive += format[j++];
        auto takeNumber = [&]() {
            if (j < format.size() && format[j] == '*')
            {
                // A '*' width or precision is taken from the next int argument and written into
                // the directive as digits.
                directive += std::to_string(va_arg(args, int));
                ++j;
                return;
            }
            while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                directive += format[j++];
        };
        takeNumber();
        if (j < format.size() && format[j] == '.')
        {
            directive += format[j++];
            takeNumber();
        }
        std::string length;
        while (j < format.size() && std::strchr("hlLqjzt", format[j]))
            length += format[j++];
        // A format that ends in the middle of a directive drops that directive.
        if (j >= format.size())
            break;
        char conv = format[j];
        i = j;
        // Each conversion is capped by this buffer; snprintf truncates longer output to 511
        // characters.
        char buf[512];
        buf[0] = 0;
        std::string full = directive + length + conv;
        switch (conv)
        {
        case '%':
            out += '%';
            continue;
        case '@':
            // %@ inserts the description of any object reference.
            out += CfDescribe(va_arg(args, CFTypeRef));
            continue;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            // These modifiers read a long argument; "ll" reads a long long. Any other modifier,
            // such as "h", reads an int with the modifier dropped, which matches default argument
            // promotion.
            if (length == "l" || length == "q" || length == "z" || length == "j" || length == "t")
                std::snprintf(buf, sizeof buf, full.c_str(), va_arg(args, long));
            else if (length == "ll")
                std::snprintf(buf, sizeof buf, full.c_str(), va_arg(args, long long));
            else
                std::snprintf(buf, sizeof buf, (directive + conv).c_str(), va_arg(args, int));
            break;
        case 'c':
            std::snprintf(buf, sizeof buf, (directive + conv).c_str(), va_arg(args, int));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == "L")
                std::snprintf(buf, sizeof buf, full.c_str(), va_arg(args, long double));
            else
                std::snprintf(buf, sizeof buf, (directive + conv).c_str(), va_arg(args, double));
            break;
        case 's':
        {
            const char* s = va_arg(args, const char*);
            // A null %s argument prints "(null)".
            std::snprintf(buf, sizeof buf, (directive + conv).c_str(), s ? s : "(null)");
            break;
        }
        case 'p':
            std::snprintf(buf, sizeof buf, "%p", va_arg(args, void*));
            break;
        default:
            // Unknown conversions are copied literally and consume no argument.
            out += full;
            continue;
        }
        out += buf;
    }
    return out;
}

} // namespace

extern "C" {

CFTypeID CFStringGetTypeID(void)
{
    return kCfTypeString;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding)
{
    if (!cStr)
        return nullptr;
    return CfMakeString(cStr);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding, Boolean)
{
    // A negative size, or null bytes with a positive size, yields null. Null bytes with size zero
    // give an empty string.
    if (numBytes < 0 || (!bytes && numBytes > 0))
        return nullptr;
    return CfMakeString(
        std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(numBytes)));
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str)
{
    CfCheckType(str, kCfTypeString, "CFStringCreateCopy");
    return CfMakeString(CfText(str));
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFTypeRef, CFStringRef format,
                                                 va_list arguments)
{
    CfCheckType(format, kCfTypeString, "CFStringCreateWithFormat");
    va_list copy;
    // Works on a copy, so the caller's va_list stays usable after this call.
    va_copy(copy, arguments);
    std::string text = FormatArguments(CfText(format), copy);
    va_end(copy);
    return CfMakeString(std::move(text));
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFTypeRef formatOptions,
                                     CFStringRef format, ...)
{
    va_list args;
    va_start(args, format);
    CFStringRef s = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, args);
    va_end(args);
    return s;
}

CFIndex CFStringGetLength(CFStringRef str)
{
    CfCheckType(str, kCfTypeString, "CFStringGetLength");
    return Utf16Length(CfText(str));
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    // UTF-8 allows three bytes per unit (4 units give 12 bytes); every other encoding counts one
    // byte per unit.
    return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
    CfCheckType(str, kCfTypeString, "CFStringGetCString");
    const std::string& t = CfText(str);
    // The buffer must hold the UTF-8 bytes plus the terminating NUL; "abc" needs 4. For ASCII, any
    // byte at or above 0x80 makes the call fail. Other encodings receive the UTF-8 bytes
    // unchanged.
    if (!buffer || bufferSize < static_cast<CFIndex>(t.size()) + 1)
        return false;
    if (encoding == kCFStringEncodingASCII)
        for (char c : t)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
    std::memcpy(buffer, t.c_str(), t.size() + 1);
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding encoding)
{
    CfCheckType(str, kCfTypeString, "CFStringGetCStringPtr");
    // Points into the string object's own text, valid for as long as that object lives.
    return encoding == kCFStringEncodingUTF8 ? CfText(str).c_str() : nullptr;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options)
{
    CfCheckType(a, kCfTypeString, "CFStringCompare");
    CfCheckType(b, kCfTypeString, "CFStringCompare");
    std::string x = CfText(a), y = CfText(b);
    // Case folding works per byte on local copies using tolower, so only single-byte letters fold.
    if (options & kCFCompareCaseInsensitive)
    {
        for (char& c : x)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : y)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    int c = x.compare(y);
    return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

double CFStringGetDoubleValue(CFStringRef str)
{
    CfCheckType(str, kCfTypeString, "CFStringGetDoubleValue");
    // Trailing text is ignored, and text with no number gives 0.
    return std::strtod(CfText(str).c_str(), nullptr);
}

SInt32 CFStringGetIntValue(CFStringRef str)
{
    CfCheckType(str, kCfTypeString, "CFStringGetIntValue");
    // Parses in base 10 as a long, then narrows to SInt32.
    return static_cast<SInt32>(std::strtol(CfText(str).c_str(), nullptr, 10));
}

CFStringRef __CFStringMakeConstantString(const char* cStr)
{
    static std::mutex lock;
    // The map is allocated and never destroyed, so its entries stay reachable even while static
    // objects are being torn down.
    static std::map<std::string, __CFString*>* constants = new std::map<std::string, __CFString*>;
    std::lock_guard<std::mutex> guard(lock);
    // The same text always returns the same immortal object, so callers can compare constants by
    // pointer. The lock makes lookup and insertion one step across threads.
    auto it = constants->find(cStr);
    if (it != constants->end())
        return it->second;
    auto* s = new __CFString(cStr);
    s->immortal = true;
    constants->emplace(cStr, s);
    return s;
}

} // extern "C"
