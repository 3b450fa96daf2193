// SPDX-License-Identifier: MIT
#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

/// The data of the host feature named uri, or null when the host does not offer it (or offers
/// it without data). features may be null.
inline const void* Lv2FindFeature(const LV2_Feature* const* features, const char* uri)
{
    if (!features)
        return nullptr;
    for (const LV2_Feature* const* f = features; *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}
