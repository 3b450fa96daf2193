// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// Where each port of an LV2 plugin sits: one input control port per parameter (port i is
/// parameter i), then the latency output, the enabled switch (the host's bypass), the audio
/// inputs and the audio outputs. The binding, the Turtle generator and the editor UI all read
/// it, so the description always matches the code.
struct Lv2PortLayout
{
    int nParams = 0;
    int nIn = 0;
    int nOut = 0;

    /// The control port of parameter index.
    uint32_t ParamPort(int index) const { return static_cast<uint32_t>(index); }
    uint32_t LatencyPort() const { return static_cast<uint32_t>(nParams); }
    uint32_t EnabledPort() const { return LatencyPort() + 1; }
    uint32_t FirstAudioIn() const { return EnabledPort() + 1; }
    uint32_t FirstAudioOut() const { return FirstAudioIn() + static_cast<uint32_t>(nIn); }
    uint32_t NPorts() const { return FirstAudioOut() + static_cast<uint32_t>(nOut); }
};
