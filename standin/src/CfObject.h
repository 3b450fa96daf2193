// SPDX-License-Identifier: MIT
// The object model behind every CoreFoundation reference of the stand-in.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace standin
{

enum CfTypeIds : CFTypeID
{
    kCfTypeString = 7,
    kCfTypeDictionary = 18,
    kCfTypeArray = 19,
    kCfTypeData = 20,
    kCfTypeNumber = 22,
    kCfTypeUrl = 29,
    kCfTypeBundle = 31,
    kCfTypeError = 36,
    kCfTypeRunLoop = 43,
};

/// Common head of every object: a marker that catches foreign pointers, the type and the count.
struct CfObject
{
    static constexpr uint32_t kMarker = 0x43467374;

    explicit CfObject(CFTypeID type) : typeID(type) {}
    virtual ~CfObject() { marker = 0; }
    CfObject(const CfObject&) = delete;
    CfObject& operator=(const CfObject&) = delete;

    virtual bool Equals(const CfObject& other) const { return this == &other; }
    virtual CFHashCode Hash() const { return reinterpret_cast<CFHashCode>(this); }
    virtual std::string Describe() const;

    uint32_t marker = kMarker;
    CFTypeID typeID;
    std::atomic<CFIndex> refCount{1};
    /// Constant strings and the run loops are never freed.
    bool immortal = false;
};

/// Stops the process on a null or foreign reference, as the platform would crash on it.
const CfObject* CfCheck(CFTypeRef ref, const char* function);
/// As CfCheck, and also stops when the object is not of the expected type.
const CfObject* CfCheckType(CFTypeRef ref, CFTypeID type, const char* function);
[[noreturn]] void CfFatal(const char* function, const char* what);

/// UTF-8 text of a string object (empty for null).
const std::string& CfText(CFStringRef s);
CFStringRef CfMakeString(std::string text);
std::string CfDescribe(CFTypeRef ref);

/// Reads an XML property list; null when the text is not one, with *error (when not null) set
/// to what is wrong and where ("line L, column C: ...").
CFTypeRef CfParseXmlPlist(const std::string& text, std::string* error = nullptr);
/// A new error object with a code and a description.
CFErrorRef CfMakeError(CFIndex code, std::string description);

} // namespace standin

struct __CFString : standin::CfObject
{
    explicit __CFString(std::string t) : CfObject(standin::kCfTypeString), text(std::move(t)) {}
    bool Equals(const CfObject& other) const override;
    CFHashCode Hash() const override;
    std::string Describe() const override { return text; }
    std::string text;
};
