// SPDX-License-Identifier: MIT
// Arrays and dictionaries; their elements are handled through the callbacks given at creation.
#include "CfObject.h"

#include <cstdio>

using namespace standin;

namespace
{

// Adapt CFRetain and CFRelease to the callback shape, ignoring the allocator.
const void* TypeRetain(CFAllocatorRef, const void* value)
{
    return CFRetain(value);
}
void TypeRelease(CFAllocatorRef, const void* value)
{
    CFRelease(value);
}

// Keys are stored as copies, so changing the caller's string later cannot alter a key inside the
// dictionary; TypeRelease frees the copy.
const void* StringCopy(CFAllocatorRef, const void* value)
{
    return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
}

/// Element handling shared by both collections: a null callback means a plain pointer.
struct ElementCallbacks
{
    // A null retain stores the pointer as given; a null release leaves it untouched on removal.
    CFArrayRetainCallBack retain = nullptr;
    CFArrayReleaseCallBack release = nullptr;
    CFArrayCopyDescriptionCallBack copyDescription = nullptr;
    CFArrayEqualCallBack equal = nullptr;

    const void* Retain(const void* v) const { return retain ? retain(nullptr, v) : v; }
    void Release(const void* v) const
    {
        if (release)
            release(nullptr, v);
    }
    // Identical pointers always match; without an equal callback, nothing else does.
    bool Equal(const void* a, const void* b) const { return a == b || (equal && equal(a, b)); }
    std::string Describe(const void* v) const
    {
        // Without a description callback, the pointer value is printed.
        if (!copyDescription)
        {
            char buf[32];
            std::snprintf(buf, sizeof buf, "<%p>", v);
            return buf;
        }
        CFStringRef s = copyDescription(v);
        std::string text = s ? CfText(s) : std::string("(null)");
        // The description string is released once its text is taken.
        if (s)
            CFRelease(s);
        return text;
    }
};

} // namespace

struct __CFArray : CfObject
{
    __CFArray() : CfObject(kCfTypeArray) {}
    // Every stored value was retained through the same callbacks on insert, so each is released
    // exactly once here.
    ~__CFArray() override
    {
        for (const void* v : values)
            callbacks.Release(v);
    }
    bool Equals(const CfObject& other) const override
    {
        auto& o = static_cast<const __CFArray&>(other);
        if (o.values.size() != values.size())
            return false;
        for (size_t i = 0; i < values.size(); ++i)
            if (!callbacks.Equal(values[i], o.values[i]))
                return false;
        return true;
    }
    // Just the count: arrays that Equals calls equal always have the same size, so the hash stays
    // consistent with equality.
    CFHashCode Hash() const override { return values.size(); }
    std::string Describe() const override
    {
        std::string s = "(\n";
        for (const void* v : values)
            s += "    " + callbacks.Describe(v) + "\n";
        return s + ")";
    }

    ElementCallbacks callbacks;
    std::vector<const void*> values;
};

struct __CFDictionary : CfObject
{
    __CFDictionary() : CfObject(kCfTypeDictionary) {}
    ~__CFDictionary() override
    {
        for (auto& e : entries)
        {
            keys.Release(e.first);
            vals.Release(e.second);
        }
    }
    // Linear search, first match by the key callbacks; -1 when absent. Lookups therefore grow with
    // the number of entries.
    ptrdiff_t Find(const void* key) const
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (keys.Equal(entries[i].first, key))
                return static_cast<ptrdiff_t>(i);
        return -1;
    }
    // Equal when sizes match and each key is found in the other with a value equal under this
    // dictionary's value callbacks.
    bool Equals(const CfObject& other) const override
    {
        auto& o = static_cast<const __CFDictionary&>(other);
        if (o.entries.size() != entries.size())
            return false;
        for (auto& e : entries)
        {
            ptrdiff_t k = o.Find(e.first);
            if (k < 0 || !vals.Equal(e.second, o.entries[static_cast<size_t>(k)].second))
                return false;
        }
        return true;
    }
    CFHashCode Hash() const override { return entries.size(); }
    std::string Describe() const override
    {
        std::string s = "{\n";
        for (auto& e : entries)
            s += "    " + keys.Describe(e.first) + " = " + vals.Describe(e.second) + ";\n";
        return s + "}";
    }

    ElementCallbacks keys;
    ElementCallbacks vals;
    // Entries in insertion order; SetEntry never adds a key that already matches one under the key
    // callbacks.
    std::vector<std::pair<const void*, const void*>> entries;
};

extern "C" {

// The fields are version 0, then retain, release, description and equal (the key records add
// hash), so elements are treated as CF objects.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, TypeRetain, TypeRelease, CFCopyDescription,
                                                CFEqual};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, TypeRetain, TypeRelease, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, StringCopy, TypeRelease, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, TypeRetain, TypeRelease,
                                                                    CFCopyDescription, CFEqual};

} // extern "C"

namespace
{

// Also used for reads; aborts on anything that is not an array.
__CFArray* MutableArray(CFTypeRef ref, const char* fn)
{
    return const_cast<__CFArray*>(
        static_cast<const __CFArray*>(CfCheckType(ref, kCfTypeArray, fn)));
}

__CFDictionary* MutableDict(CFTypeRef ref, const char* fn)
{
    return const_cast<__CFDictionary*>(
        static_cast<const __CFDictionary*>(CfCheckType(ref, kCfTypeDictionary, fn)));
}

/// Any of the three callback records: their first four callbacks have the same shapes.
template <class Callbacks>
ElementCallbacks FromCallbacks(const Callbacks* cb)
{
    ElementCallbacks e;
    if (cb)
    {
        e.retain = cb->retain;
        e.release = cb->release;
        e.copyDescription = cb->copyDescription;
        e.equal = cb->equal;
    }
    return e;
}

// replace lets an existing key's value change; add lets a new key be stored. The key already
// stored is kept, and the new one is not retained.
void SetEntry(__CFDictionary* d, const void* key, const void* value, bool replace, bool add)
{
    ptrdiff_t k = d->Find(key);
    if (k >= 0)
    {
        if (!replace)
            return;
        auto& e = d->entries[static_cast<size_t>(k)];
        const void* old = e.second;
        // The new value is retained before the old one is released, so setting a key to the value
        // it already holds cannot free that value in between.
        e.second = d->vals.Retain(value);
        d->vals.Release(old);
        return;
    }
    if (add)
        d->entries.emplace_back(d->keys.Retain(key), d->vals.Retain(value));
}

} // namespace

extern "C" {

CFTypeID CFArrayGetTypeID(void)
{
    return kCfTypeArray;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks)
{
    // A negative count, or null values with a positive count, gives null.
    if (numValues < 0 || (!values && numValues > 0))
        return nullptr;
    auto* a = new __CFArray;
    a->callbacks = FromCallbacks(callBacks);
    for (CFIndex i = 0; i < numValues; ++i)
        a->values.push_back(a->callbacks.Retain(values[i]));
    return a;
}

// The capacity hint is ignored; the vector grows as needed.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks)
{
    auto* a = new __CFArray;
    a->callbacks = FromCallbacks(callBacks);
    return a;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value)
{
    __CFArray* a = MutableArray(array, "CFArrayAppendValue");
    a->values.push_back(a->callbacks.Retain(value));
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
    return static_cast<CFIndex>(MutableArray(array, "CFArrayGetCount")->values.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex idx)
{
    __CFArray* a = MutableArray(array, "CFArrayGetValueAtIndex");
    // An index outside 0..count-1 aborts.
    if (idx < 0 || static_cast<size_t>(idx) >= a->values.size())
        CfFatal("CFArrayGetValueAtIndex", "index outside the array");
    return a->values[static_cast<size_t>(idx)];
}

CFTypeID CFDictionaryGetTypeID(void)
{
    return kCfTypeDictionary;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    // A negative count, or null keys or values with a positive count, gives null.
    if (numValues < 0 || ((!keys || !values) && numValues > 0))
        return nullptr;
    auto* d = new __CFDictionary;
    d->keys = FromCallbacks(keyCallBacks);
    d->vals = FromCallbacks(valueCallBacks);
    for (CFIndex i = 0; i < numValues; ++i)
        SetEntry(d, keys[i], values[i], true, true);
    return d;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    auto* d = new __CFDictionary;
    d->keys = FromCallbacks(keyCallBacks);
    d->vals = FromCallbacks(valueCallBacks);
    return d;
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef dict)
{
    __CFDictionary* src = MutableDict(dict, "CFDictionaryCreateMutableCopy");
    auto* d = new __CFDictionary;
    // The copy shares the source's callbacks, and each entry is retained again through them as it
    // is added.
    d->keys = src->keys;
    d->vals = src->vals;
    for (auto& e : src->entries)
        SetEntry(d, e.first, e.second, true, true);
    return d;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dict)
{
    return static_cast<CFIndex>(MutableDict(dict, "CFDictionaryGetCount")->entries.size());
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key)
{
    return MutableDict(dict, "CFDictionaryContainsKey")->Find(key) >= 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key)
{
    __CFDictionary* d = MutableDict(dict, "CFDictionaryGetValue");
    ptrdiff_t k = d->Find(key);
    return k < 0 ? nullptr : d->entries[static_cast<size_t>(k)].second;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dict, const void* key, const void** value)
{
    __CFDictionary* d = MutableDict(dict, "CFDictionaryGetValueIfPresent");
    ptrdiff_t k = d->Find(key);
    if (k < 0)
        return false;
    if (value)
        *value = d->entries[static_cast<size_t>(k)].second;
    return true;
}

// Each non-null output array must hold at least the count of entries; both are filled in insertion
// order.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values)
{
    __CFDictionary* d = MutableDict(dict, "CFDictionaryGetKeysAndValues");
    for (size_t i = 0; i < d->entries.size(); ++i)
    {
        if (keys)
            keys[i] = d->entries[i].first;
        if (values)
            values[i] = d->entries[i].second;
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value)
{
    SetEntry(MutableDict(dict, "CFDictionarySetValue"), key, value, true, true);
}

void CFDictionaryAddValue(CFMutableDictionaryRef dict, const void* key, const void* value)
{
    SetEntry(MutableDict(dict, "CFDictionaryAddValue"), key, value, false, true);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key)
{
    __CFDictionary* d = MutableDict(dict, "CFDictionaryRemoveValue");
    ptrdiff_t k = d->Find(key);
    if (k < 0)
        return;
    // The pair is copied before erase, and released only afterwards, so release callbacks run
    // after the entry has left the dictionary.
    auto e = d->entries[static_cast<size_t>(k)];
    d->entries.erase(d->entries.begin() + k);
    d->keys.Release(e.first);
    d->vals.Release(e.second);
}

} // extern "C"
