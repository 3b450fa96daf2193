// SPDX-License-Identifier: MIT
#include "Lv2DescriptorTable.h"

#include <lv2/state/state.h>

#include <cstring>
#include <new>

/// A descriptor first, so that the host's descriptor pointer leads back to its variant.
struct Lv2DescriptorTable::Entry
{
    // Must stay the first member: instantiate casts the host's LV2_Descriptor pointer straight
    // back to its Entry.
    LV2_Descriptor descriptor;
    const Lv2DescriptorTable* table;
    const Lv2Variant* variant;
};

namespace
{
IAudioPluginLV2* Self(LV2_Handle instance)
{
    // The handle is the plugin pointer that instantiate released from its unique_ptr.
    return static_cast<IAudioPluginLV2*>(instance);
}

// No exception may cross into the host: a failure becomes a null instance or an error status.

void ConnectPort(LV2_Handle instance, uint32_t port, void* data)
{
    Self(instance)->Lv2ConnectPort(port, data);
}

void Activate(LV2_Handle instance)
{
    try
    {
        Self(instance)->Lv2Activate();
    }
    catch (...)
    {}
}

void Run(LV2_Handle instance, uint32_t frames)
{
    try
    {
        Self(instance)->Lv2Run(frames);
    }
    catch (...)
    {
        // Memory for a longer block could not be had: the host hears silence, not garbage.
    }
}

void Deactivate(LV2_Handle instance)
{
    try
    {
        Self(instance)->Lv2Deactivate();
    }
    catch (...)
    {}
}

void Cleanup(LV2_Handle instance)
{
    // Deletes the instance that instantiate released; the host calls this once per instance.
    delete Self(instance);
}

LV2_State_Status Save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                      uint32_t /*flags*/, const LV2_Feature* const* /*features*/)
{
    try
    {
        return Self(instance)->Lv2Save(store, handle);
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status Restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, uint32_t /*flags*/,
                         const LV2_Feature* const* /*features*/)
{
    try
    {
        return Self(instance)->Lv2Restore(retrieve, handle);
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

// Only the state interface is offered; any other URI, or a null one, gets null.
const LV2_State_Interface kStateInterface = {Save, Restore};

const void* ExtensionData(const char* uri)
{
    if (uri && std::strcmp(uri, LV2_STATE__interface) == 0)
        return &kStateInterface;
    return nullptr;
}
} // namespace

Lv2DescriptorTable::Lv2DescriptorTable(Factory factory_, std::string uriBase_)
    : factory(factory_), uriBase(std::move(uriBase_)), stateKey(Lv2StateKey(uriBase))
{
    try
    {
        // The probe lives only for this block; it is deleted once its variants have been read, or
        // when the factory or Lv2Variants throws.
        std::unique_ptr<IAudioPluginLV2> probe(factory());
        variants = Lv2Variants(*probe, uriBase);
    }
    catch (...)
    {
        // With no variants no entries are made, so Get returns null for every index.
        variants.clear();
        return;
    }
    for (const Lv2Variant& v : variants)
    {
        auto e = std::make_unique<Entry>();
        e->table = this;
        // Entries point into variants and their strings, so that vector must not change after this
        // loop.
        e->variant = &v;
        e->descriptor.URI = v.uri.c_str();
        // A lambda without captures converts to the plain function pointer LV2 expects; it finds
        // its table and variant through the descriptor it is handed.
        e->descriptor.instantiate = [](const LV2_Descriptor* d, double rate, const char*,
                                       const LV2_Feature* const* features) -> LV2_Handle {
            const auto* entry = reinterpret_cast<const Entry*>(d);
            try
            {
                std::unique_ptr<IAudioPluginLV2> plugin(entry->table->factory());
                if (!plugin->Lv2Setup(rate, entry->variant->ports, entry->table->stateKey,
                                      features))
                    return nullptr;
                return plugin.release();
            }
            catch (...)
            {
                return nullptr;
            }
        };
        e->descriptor.connect_port = ConnectPort;
        e->descriptor.activate = Activate;
        e->descriptor.run = Run;
        e->descriptor.deactivate = Deactivate;
        e->descriptor.cleanup = Cleanup;
        e->descriptor.extension_data = ExtensionData;
        entries.push_back(std::move(e));
    }
}

Lv2DescriptorTable::~Lv2DescriptorTable() = default;

const LV2_Descriptor* Lv2DescriptorTable::Get(uint32_t index) const
{
    // Example: with two variants, index 1 gives the second descriptor and index 2 gives null,
    // which ends the host's walk through lv2_descriptor.
    return index < entries.size() ? &entries[index]->descriptor : nullptr;
}
