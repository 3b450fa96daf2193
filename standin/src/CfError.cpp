// SPDX-License-Identifier: MIT
// Error objects: a code and a description.
#include "CfObject.h"

using namespace standin;

// An error object keeps the code and text it was made with; Describe returns only the text, so the
// code does not appear in a description.
struct __CFError : CfObject
{
    __CFError(CFIndex c, std::string d) : CfObject(kCfTypeError), code(c), description(std::move(d))
    {}
    std::string Describe() const override { return description; }
    CFIndex code;
    std::string description;
};

namespace standin
{

CFErrorRef CfMakeError(CFIndex code, std::string description)
{
    return new __CFError(code, std::move(description));
}

} // namespace standin

extern "C" {

CFTypeID CFErrorGetTypeID(void)
{
    return kCfTypeError;
}

CFIndex CFErrorGetCode(CFErrorRef err)
{
    // CfCheckType stops the process when err is null, foreign or of another type, so the cast that
    // follows always sees an error object.
    return static_cast<const __CFError*>(CfCheckType(err, kCfTypeError, "CFErrorGetCode"))->code;
}

CFStringRef CFErrorCopyDescription(CFErrorRef err)
{
    // Each call makes a new string object from a copy of the stored description, so the caller
    // owns one reference and must release it.
    return CfMakeString(
        static_cast<const __CFError*>(CfCheckType(err, kCfTypeError, "CFErrorCopyDescription"))
            ->description);
}

} // extern "C"
