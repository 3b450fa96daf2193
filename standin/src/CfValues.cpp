// SPDX-License-Identifier: MIT
// Numbers and byte strings.
#include "CfObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace standin;

// Holds either an integer in i or a double in f, chosen by isFloat. type records the type the
// number was created with, not the form it is stored in.
struct __CFNumber : CfObject
{
    __CFNumber() : CfObject(kCfTypeNumber) {}
    bool isFloat = false;
    SInt64 i = 0;
    double f = 0.0;
    CFNumberType type = kCFNumberSInt32Type;

    double AsDouble() const { return isFloat ? f : static_cast<double>(i); }
    bool Equals(const CfObject& other) const override
    {
        auto& o = static_cast<const __CFNumber&>(other);
        // Two integers compare exactly; any mix compares as doubles, so 3 equals 3.0.
        if (!isFloat && !o.isFloat)
            return i == o.i;
        return AsDouble() == o.AsDouble();
    }
    // Hashing through the double keeps 3 and 3.0 on the same hash, consistent with Equals.
    CFHashCode Hash() const override { return std::hash<double>()(AsDouble()); }
    std::string Describe() const override
    {
        return isFloat ? std::to_string(f) : std::to_string(static_cast<long long>(i));
    }
};

struct __CFData : CfObject
{
    __CFData() : CfObject(kCfTypeData) {}
    std::vector<UInt8> bytes;
    bool Equals(const CfObject& other) const override
    {
        return bytes == static_cast<const __CFData&>(other).bytes;
    }
    // The hash is just the length, which is enough to keep equal data on equal hashes.
    CFHashCode Hash() const override { return bytes.size(); }
    std::string Describe() const override
    {
        std::string s = "<";
        char buf[4];
        for (size_t k = 0; k < bytes.size(); ++k)
        {
            // Bytes are shown in groups of four: 01 02 03 04 05 gives "<01020304 05>".
            if (k && k % 4 == 0)
                s += ' ';
            std::snprintf(buf, sizeof buf, "%02x", bytes[k]);
            s += buf;
        }
        return s + ">";
    }
};

namespace
{

bool IsFloatType(CFNumberType t)
{
    return t == kCFNumberFloat32Type || t == kCFNumberFloat64Type || t == kCFNumberFloatType ||
           t == kCFNumberDoubleType || t == kCFNumberCGFloatType;
}

/// Size in bytes of a number type, 0 for an unknown type.
size_t TypeSize(CFNumberType t)
{
    // A return of 0 for an unknown type makes both CFNumberCreate and CFNumberGetValue fail.
    switch (t)
    {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return 4;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
    case kCFNumberCGFloatType:
        return 8;
    default:
        return 0;
    }
}

template <class T>
bool StoreInteger(const __CFNumber& n, void* out)
{
    T v;
    bool exact;
    if (n.isFloat)
    {
        double d = n.f;
        // Out-of-range doubles clamp to the nearest limit. NaN fails both comparisons and also d <
        // 0, so it becomes the maximum. Example: 300.0 into SInt8 stores 127 and returns false;
        // 2.5 into SInt32 stores 2 and returns false.
        if (!(d >= static_cast<double>(std::numeric_limits<T>::min()) &&
              d <= static_cast<double>(std::numeric_limits<T>::max())))
            v = d < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        else
            v = static_cast<T>(d);
        exact = static_cast<double>(v) == d;
    }
    else
    {
        // Narrowing wraps: the integer 300 into SInt8 stores 44 and reports not exact, since 44
        // differs from 300.
        v = static_cast<T>(n.i);
        exact = static_cast<SInt64>(v) == n.i;
    }
    std::memcpy(out, &v, sizeof v);
    return exact;
}

} // namespace

extern "C" {

CFTypeID CFNumberGetTypeID(void)
{
    return kCfTypeNumber;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    size_t size = TypeSize(theType);
    if (!valuePtr || size == 0)
        return nullptr;
    auto* n = new __CFNumber;
    n->type = theType;
    n->isFloat = IsFloatType(theType);
    if (n->isFloat)
    {
        // A 4-byte float is widened to double for storage.
        if (size == 4)
        {
            float v;
            std::memcpy(&v, valuePtr, 4);
            n->f = v;
        }
        else
            std::memcpy(&n->f, valuePtr, 8);
    }
    else
    {
        switch (size)
        {
        // The smaller integer types are sign-extended into the 64-bit field.
        case 1:
        {
            SInt8 v;
            std::memcpy(&v, valuePtr, 1);
            n->i = v;
            break;
        }
        case 2:
        {
            SInt16 v;
            std::memcpy(&v, valuePtr, 2);
            n->i = v;
            break;
        }
        case 4:
        {
            SInt32 v;
            std::memcpy(&v, valuePtr, 4);
            n->i = v;
            break;
        }
        default:
            std::memcpy(&n->i, valuePtr, 8);
            break;
        }
    }
    return n;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    return static_cast<const __CFNumber*>(CfCheckType(number, kCfTypeNumber, "CFNumberGetType"))
        ->type;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    return static_cast<const __CFNumber*>(CfCheckType(number, kCfTypeNumber, "CFNumberIsFloatType"))
        ->isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    auto* n =
        static_cast<const __CFNumber*>(CfCheckType(number, kCfTypeNumber, "CFNumberGetValue"));
    size_t size = TypeSize(theType);
    if (!valuePtr || size == 0)
        return false;
    if (IsFloatType(theType))
    {
        double d = n->AsDouble();
        if (size == 4)
        {
            float v = static_cast<float>(d);
            std::memcpy(valuePtr, &v, 4);
            // A float that cannot hold the value reports false, but NaN reports true because NaN
            // never compares equal to itself.
            return static_cast<double>(v) == d || std::isnan(d);
        }
        std::memcpy(valuePtr, &d, 8);
        // An integer becomes inexact as a double beyond 2^53; for example 2^53 + 1 reads back as
        // 2^53 and returns false.
        return n->isFloat || static_cast<SInt64>(d) == n->i;
    }
    switch (size)
    {
    case 1:
        return StoreInteger<SInt8>(*n, valuePtr);
    case 2:
        return StoreInteger<SInt16>(*n, valuePtr);
    case 4:
        return StoreInteger<SInt32>(*n, valuePtr);
    default:
        return StoreInteger<SInt64>(*n, valuePtr);
    }
}

CFTypeID CFDataGetTypeID(void)
{
    return kCfTypeData;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    // Null bytes with length zero give empty data.
    if (length < 0 || (!bytes && length > 0))
        return nullptr;
    auto* d = new __CFData;
    d->bytes.assign(bytes, bytes + length);
    return d;
}

// The capacity hint is ignored; the data starts empty and grows on append.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex)
{
    return new __CFData;
}

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length)
{
    // CfCheckType returns a const pointer, so the cast restores write access to the data being
    // appended to.
    auto* d = const_cast<__CFData*>(
        static_cast<const __CFData*>(CfCheckType(data, kCfTypeData, "CFDataAppendBytes")));
    if (bytes && length > 0)
        d->bytes.insert(d->bytes.end(), bytes, bytes + length);
}

CFIndex CFDataGetLength(CFDataRef data)
{
    return static_cast<CFIndex>(
        static_cast<const __CFData*>(CfCheckType(data, kCfTypeData, "CFDataGetLength"))
            ->bytes.size());
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
    auto* d = static_cast<const __CFData*>(CfCheckType(data, kCfTypeData, "CFDataGetBytePtr"));
    // Empty data gives a null pointer, not a pointer to an empty buffer.
    return d->bytes.empty() ? nullptr : d->bytes.data();
}

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer)
{
    auto* d = static_cast<const __CFData*>(CfCheckType(data, kCfTypeData, "CFDataGetBytes"));
    // The range must lie inside the bytes, or the process stops. For 10 bytes, location 8 with
    // length 3 ends at 11, which is past 10, so the call is fatal.
    if (range.location < 0 || range.length < 0 ||
        static_cast<size_t>(range.location + range.length) > d->bytes.size())
        CfFatal("CFDataGetBytes", "range outside the data");
    if (range.length > 0)
        std::memcpy(buffer, d->bytes.data() + range.location, static_cast<size_t>(range.length));
}

} // extern "C"
