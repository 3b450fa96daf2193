// SPDX-License-Identifier: MIT
#pragma once

namespace identity_detail
{
/// "a.b.c" packed as 0xAABBCC, the form hosts read.
constexpr int PackVersion(const char* text)
{
    int packed = 0, part = 0;
    for (; *text; ++text)
    {
        if (*text == '.')
        {
            packed = (packed << 8) | part;
            part = 0;
        }
        else
        {
            part = part * 10 + (*text - '0');
        }
    }
    return (packed << 8) | part;
}
/// Four characters as the big-endian number hosts compare.
constexpr int FourCC(const char* code)
{
    return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}
} // namespace identity_detail

/// Who ZT Subra is to a host: names, version and the four-character codes of its component.
///
/// The build reads this file too (cmake/SubraIdentity.cmake): the project's version and the
/// component bundle's Info.plist come from the quoted values below, so keep each as one line of
/// the form `static constexpr const char* kName = "value";`.
struct SubraIdentity
{
    static constexpr const char* kEffectName = "ZT Subra";
    static constexpr const char* kProductName = "";
    static constexpr const char* kMakerName = "Tarnwig";
    static constexpr const char* kVersion = "5.0.8";
    static constexpr const char* kDescription = "ZT Subra bass enhancer";
    static constexpr const char* kBundleId = "com.tarnwig.audiounit.ZTSubra";
    static constexpr const char* kComponentType = "aufx";
    static constexpr const char* kSubtype = "qcsf";
    static constexpr const char* kManufacturer = "Trwg";

    static constexpr int kVersionNumber = identity_detail::PackVersion(kVersion);
    static constexpr int kUniqueID = identity_detail::FourCC(kSubtype);
    static constexpr int kMakerID = identity_detail::FourCC(kManufacturer);
};
