// SPDX-License-Identifier: MIT
#pragma once

#include "IAudioPluginLV2.h"
#include "Lv2Variant.h"

#include <lv2/core/lv2.h>

#include <memory>
#include <string>
#include <vector>

/// The LV2 descriptors of one plugin class, one per variant (Lv2Variants), with the entry
/// points that create and drive IAudioPluginLV2 instances. The module keeps one table and
/// hands its descriptors out from lv2_descriptor; tests make their own.
class Lv2DescriptorTable
{
public:
    /// Makes a new plugin instance; may throw. Main thread only.
    using Factory = IAudioPluginLV2* (*)();

    /// Builds one plugin to read its channel configurations; a plugin that cannot be built
    /// leaves the table empty. Main thread only.
    Lv2DescriptorTable(Factory factory, std::string uriBase);
    ~Lv2DescriptorTable();
    Lv2DescriptorTable(const Lv2DescriptorTable&) = delete;
    Lv2DescriptorTable& operator=(const Lv2DescriptorTable&) = delete;

    /// Descriptor index, or null past the last. Any thread.
    const LV2_Descriptor* Get(uint32_t index) const;
    const std::vector<Lv2Variant>& Variants() const { return variants; }

private:
    struct Entry;

    Factory factory;
    std::string uriBase;
    std::string stateKey;
    std::vector<Lv2Variant> variants;
    std::vector<std::unique_ptr<Entry>> entries;
};
