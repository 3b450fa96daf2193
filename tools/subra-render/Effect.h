// SPDX-License-Identifier: MIT
#pragma once

#include "BlockProcessor.h"
#include "ParamTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One opened, initialised instance of the effect, ready to render.
class EffectInstance : public BlockProcessor
{
public:
    /// Applies a saved state (the plugin's parameter chunk); throws a processing
    /// `RenderError` when the effect refuses it.
    virtual void SetState(const std::vector<uint8_t>& state) = 0;
    /// The current state chunk.
    virtual std::vector<uint8_t> GetState() = 0;
    /// Sets a parameter, in its own units, by the id from the parameter table.
    virtual void SetParam(int id, double value) = 0;
};

/// The effect as a loaded component: describes its parameters and opens instances.
class Effect
{
public:
    virtual ~Effect() = default;
    /// The parameter table as the effect declares it to hosts.
    virtual std::vector<ParamInfo> GetParams() = 0;
    /// Opens a fresh instance set up for the given rate, channel count and largest block.
    /// Throws a processing `RenderError` when the effect refuses the format.
    virtual std::unique_ptr<EffectInstance> Open(int sampleRate, int channels, int maxBlock) = 0;
};
