// SPDX-License-Identifier: MIT
#pragma once

#include "Lv2DescriptorTable.h"
#include "Lv2PluginFactory.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

/// A small LV2 host for tests: a URID map, the block-length options, and an instance of one
/// descriptor with buffers for every port and an in-memory state store.
class Lv2TestHost
{
public:
    /// maxBlock 0 leaves the options out; withMap false leaves the URID map out too.
    explicit Lv2TestHost(int maxBlock = 0, bool withMap = true)
    {
        // Gives tests a small LV2 host and instance. Lv2TestHost owns a URID map and a
        // block-length option and hands out a null-terminated feature list that points into
        // itself, so it must outlive any instance made with it. Lv2TestInstance instantiates one
        // descriptor, connects the controls, latency and enabled ports to its own fields, and
        // reconnects the audio buffers for every run in Process. Its state calls go through
        // StoreCallback and RetrieveCallback over a plain vector of Stored. The default member
        // initialisers, including map's pointer back to this, run before this body, so Map can be
        // called here.
        mapFeature = {LV2_URID__map, &map};
        optionsFeature = {LV2_OPTIONS__options, options};
        blockLength = maxBlock;
        // Mapped whether or not the map feature is offered, so these URIDs are fixed at
        // construction. The all-zero options[1] ends the list.
        options[0] = {
            LV2_OPTIONS_INSTANCE, 0,           Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
            Map(LV2_ATOM__Int),   &blockLength};
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        // At most two features plus the null terminator, which fits features[3]. The options are
        // offered only together with the map and a positive maxBlock.
        int n = 0;
        if (withMap)
            features[n++] = &mapFeature;
        if (withMap && maxBlock > 0)
            features[n++] = &optionsFeature;
        features[n] = nullptr;
    }

    LV2_URID Map(const std::string& uri)
    {
        auto it = urids.find(uri);
        if (it != urids.end())
            return it->second;
        // IDs count up from 1 in first-seen order, so 0 is never returned. The first URI gets 1
        // and a new one gets 2; the first URI asked again gets 1.
        const LV2_URID id = static_cast<LV2_URID>(urids.size() + 1);
        urids[uri] = id;
        return id;
    }

    const LV2_Feature* const* Features() const { return features; }

private:
    static LV2_URID MapCallback(LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<Lv2TestHost*>(handle)->Map(uri);
    }

    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map map = {this, MapCallback};
    int32_t blockLength = 0;
    LV2_Options_Option options[2];
    LV2_Feature mapFeature;
    LV2_Feature optionsFeature;
    const LV2_Feature* features[3];
};

/// The descriptors of the plugin this test program is built with.
inline const Lv2DescriptorTable& TestTable()
{
    // Built once, on the first call, and shared by every later test.
    static const Lv2DescriptorTable table(CreateLv2Plugin, Lv2UriBase());
    return table;
}

/// One instance with its own port buffers: control values, the latency output and the audio.
class Lv2TestInstance
{
public:
    Lv2TestInstance(const LV2_Descriptor* d, Lv2TestHost& host, double rate, int channels)
        : descriptor(d)
    {
        handle = d->instantiate(d, rate, "", host.Features());
        // After a refusal the instance stays empty and Ok() is false; none of the setup below
        // runs.
        if (!handle)
            return;
        layout = Plugin()->GetPortLayout();
        controls.assign(static_cast<size_t>(layout.nParams), 0.0f);
        // Controls start at the plugin's current parameter values, so the first run reads the
        // values the plugin already holds.
        for (int i = 0; i < layout.nParams; ++i)
            controls[static_cast<size_t>(i)] = static_cast<float>(Plugin()->GetParam(i)->Value());
        // Audio ports stay unconnected until Process, which connects them for each run.
        ins.assign(static_cast<size_t>(channels), {});
        outs.assign(static_cast<size_t>(channels), {});
        for (uint32_t p = 0; p < static_cast<uint32_t>(layout.nParams); ++p)
            d->connect_port(handle, p, &controls[p]);
        d->connect_port(handle, layout.LatencyPort(), &latency);
        d->connect_port(handle, layout.EnabledPort(), &enabled);
    }
    ~Lv2TestInstance()
    {
        if (handle)
            descriptor->cleanup(handle);
    }
    // Copying is deleted so two objects never clean up the same handle.
    Lv2TestInstance(const Lv2TestInstance&) = delete;
    Lv2TestInstance& operator=(const Lv2TestInstance&) = delete;

    bool Ok() const { return handle != nullptr; }
    IAudioPluginLV2* Plugin() const { return static_cast<IAudioPluginLV2*>(handle); }

    /// Runs the input through the plugin in runs of runLength frames; returns the output.
    std::vector<std::vector<float>> Process(const std::vector<std::vector<float>>& input,
                                            size_t runLength)
    {
        const size_t n = input.empty() ? 0 : input[0].size();
        std::vector<std::vector<float>> output(outs.size(), std::vector<float>(n, 0.0f));
        // input needs at least ins.size() channels of equal length, and runLength must be positive
        // because pos advances by it. E.g. 1000 frames in runs of 300 go through as 300, 300, 300
        // and 100.
        for (size_t pos = 0; pos < n; pos += runLength)
        {
            const size_t len = std::min(runLength, n - pos);
            for (size_t c = 0; c < ins.size(); ++c)
            {
                // assign may move a buffer, so both ports are reconnected before every run.
                ins[c].assign(input[c].begin() + static_cast<long>(pos),
                              input[c].begin() + static_cast<long>(pos + len));
                outs[c].assign(len, 0.0f);
                descriptor->connect_port(handle, layout.FirstAudioIn() + c, ins[c].data());
                descriptor->connect_port(handle, layout.FirstAudioOut() + c, outs[c].data());
            }
            descriptor->run(handle, static_cast<uint32_t>(len));
            for (size_t c = 0; c < outs.size(); ++c)
                std::copy(outs[c].begin(), outs[c].end(),
                          output[c].begin() + static_cast<long>(pos));
        }
        return output;
    }

    // Null when the plugin has no state interface; Save and Restore assume one is there.
    const LV2_State_Interface* State() const
    {
        return static_cast<const LV2_State_Interface*>(
            descriptor->extension_data(LV2_STATE__interface));
    }

    /// What save() stored under one key.
    struct Stored
    {
        LV2_URID key = 0;
        std::vector<uint8_t> bytes;
        LV2_URID type = 0;
        uint32_t flags = 0;
    };

    LV2_State_Status Save(std::vector<Stored>* out)
    {
        return State()->save(handle, StoreCallback, out, LV2_STATE_IS_POD, nullptr);
    }

    /// Restores from the given entries; a key that is not among them is missing.
    LV2_State_Status Restore(const std::vector<Stored>& entries)
    {
        // The cast only fits the handle type: RetrieveCallback reads the entries and never changes
        // them.
        return State()->restore(handle, RetrieveCallback,
                                const_cast<std::vector<Stored>*>(&entries), 0, nullptr);
    }

    const LV2_Descriptor* descriptor;
    LV2_Handle handle = nullptr;
    Lv2PortLayout layout;
    std::vector<float> controls;
    float latency = -1.0f;
    float enabled = 1.0f;
    std::vector<std::vector<float>> ins, outs;

    static LV2_State_Status StoreCallback(LV2_State_Handle h, uint32_t key, const void* value,
                                          size_t size, uint32_t type, uint32_t flags)
    {
        auto* list = static_cast<std::vector<Stored>*>(h);
        const auto* bytes = static_cast<const uint8_t*>(value);
        // Copies the value's bytes and appends, so two saves into one vector keep both sets.
        list->push_back({key, std::vector<uint8_t>(bytes, bytes + size), type, flags});
        return LV2_STATE_SUCCESS;
    }

    static const void* RetrieveCallback(LV2_State_Handle h, uint32_t key, size_t* size,
                                        uint32_t* type, uint32_t* flags)
    {
        // Linear search that returns the first match. The pointer points into the entries and
        // stays valid while they are unchanged.
        for (const Stored& s : *static_cast<const std::vector<Stored>*>(h))
            if (s.key == key)
            {
                *size = s.bytes.size();
                *type = s.type;
                *flags = s.flags;
                // An empty value is still a value, not a missing key.
                static const uint8_t nothing = 0;
                return s.bytes.empty() ? &nothing : s.bytes.data();
            }
        return nullptr;
    }
};
