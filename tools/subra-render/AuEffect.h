// SPDX-License-Identifier: MIT
#pragma once

#include "Effect.h"

#include <memory>
#include <string>

class AuBundle;

/// The effect loaded from its component bundle through the host library and driven
/// through its Audio Unit entry point, exactly as a host drives it: every render opens
/// a fresh unit, sets its format, initialises and resets it, and pulls the input
/// through a render callback. Main thread only.
class AuEffect : public Effect
{
public:
    /// Loads the bundle; throws a processing `RenderError` when it cannot be loaded.
    explicit AuEffect(const std::string& bundlePath);
    ~AuEffect() override;

    std::vector<ParamInfo> GetParams() override;
    std::unique_ptr<EffectInstance> Open(int sampleRate, int channels, int maxBlock) override;

private:
    std::string mPath;
    std::unique_ptr<AuBundle> mBundle;
};
