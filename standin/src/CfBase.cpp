// SPDX-License-Identifier: MIT
#include "CfObject.h"

#include <cstdio>
#include <cstdlib>

namespace standin
{

// Default text with the numeric type ID and the object's address; snprintf cuts it to the 64-byte
// buffer. The URL, array and dictionary types override it.
std::string CfObject::Describe() const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "<CFType %lu %p>", static_cast<unsigned long>(typeID),
                  static_cast<const void*>(this));
    return buf;
}

// Prints the failing function and reason to stderr, then aborts, so no check that calls it ever
// returns to its caller.
void CfFatal(const char* function, const char* what)
{
    std::fprintf(stderr, "CoreFoundation: %s: %s\n", function, what);
    std::abort();
}

// A null pointer, or one whose marker differs from kMarker, stops the process instead of being
// used as an object.
const CfObject* CfCheck(CFTypeRef ref, const char* function)
{
    if (!ref)
        CfFatal(function, "null reference");
    auto* obj = static_cast<const CfObject*>(ref);
    if (obj->marker != CfObject::kMarker)
        CfFatal(function, "not a CoreFoundation object (or already released)");
    return obj;
}

// Runs the general check first, so a null or unmarked pointer is reported as such before the type
// is compared.
const CfObject* CfCheckType(CFTypeRef ref, CFTypeID type, const char* function)
{
    const CfObject* obj = CfCheck(ref, function);
    if (obj->typeID != type)
        CfFatal(function, "object of the wrong type");
    return obj;
}

std::string CfDescribe(CFTypeRef ref)
{
    // Null is described as "(null)" here instead of aborting, so CFCopyDescription accepts null.
    return ref ? CfCheck(ref, "CFCopyDescription")->Describe() : std::string("(null)");
}

} // namespace standin

using namespace standin;

extern "C" {

// The default allocator is null; every function shown here ignores its allocator argument.
const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFAllocatorRef CFAllocatorGetDefault(void)
{
    return nullptr;
}

CFTypeRef CFRetain(CFTypeRef cf)
{
    auto* obj = const_cast<CfObject*>(CfCheck(cf, "CFRetain"));
    // Immortal objects keep their count unchanged, so retains and releases on them balance
    // trivially.
    if (!obj->immortal)
        obj->refCount.fetch_add(1);
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    auto* obj = const_cast<CfObject*>(CfCheck(cf, "CFRelease"));
    if (obj->immortal)
        return;
    // fetch_sub yields the count before the decrement: 1 means this release dropped it to 0, so
    // the object is deleted. For example, a freshly made object at 1 that is released once is
    // deleted here.
    CFIndex before = obj->refCount.fetch_sub(1);
    if (before <= 0)
        CfFatal("CFRelease", "released more often than retained");
    if (before == 1)
        delete obj;
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    return CfCheck(cf, "CFGetRetainCount")->refCount.load();
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    return CfCheck(cf, "CFGetTypeID")->typeID;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2)
{
    const CfObject* a = CfCheck(cf1, "CFEqual");
    const CfObject* b = CfCheck(cf2, "CFEqual");
    // Identical pointers are equal without calling Equals.
    if (a == b)
        return true;
    // The types are compared first, so an Equals override may cast the other object to its own
    // type.
    return a->typeID == b->typeID && a->Equals(*b);
}

CFHashCode CFHash(CFTypeRef cf)
{
    return CfCheck(cf, "CFHash")->Hash();
}

CFStringRef CFCopyDescription(CFTypeRef cf)
{
    return CfMakeString(CfDescribe(cf));
}

} // extern "C"
