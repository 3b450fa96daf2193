// SPDX-License-Identifier: MIT
#pragma once

#include "AuHost.h"
#include "CheckReport.h"

#include <memory>
#include <string>
#include <vector>

/// Runs the validation battery on a loaded effect component, one report line per check:
/// life cycle, selectors, properties, parameters, channel configurations, latency, rendering
/// in every format, input pulling, bypass, state, presets and property listeners.
/// Main thread only.
class Validator
{
public:
    Validator(const AuBundle& bundle, CheckReport& report) : mBundle(bundle), mReport(report) {}

    /// Runs every section; a section that throws records one failed check and the rest go on.
    void Run();

    /// Sample rates and block sizes of the rendering checks.
    static const std::vector<double>& Rates();
    static const std::vector<UInt32>& BlockSizes();
    /// The maximum frames per slice the rendering checks set.
    static constexpr UInt32 kMaxFrames = 4096;

private:
    void CheckBundle();
    void CheckOpenClose();
    void CheckSelectors();
    void CheckProperties();
    void CheckPropertyWrites();
    void CheckParameters();
    void CheckParameterValues();
    void CheckChannelConfigurations();
    void CheckLatency();
    void CheckRendering();
    void CheckFrameLimit();
    void CheckPullOnce();
    void CheckBypass();
    void CheckClassInfo();
    void CheckPresets();
    void CheckListeners();
    // What hosts and damaged input do.
    void CheckMissingInput();
    void CheckListenersReadNewValues();
    void CheckFormats();
    void CheckShortState();
    void CheckDefaultState();
    void CheckParameterRanges();
    void CheckParameterChanges();
    void CheckValuesSurvive();
    void CheckStreamTiming();
    void CheckSilenceAndReset();
    void CheckNonFiniteInput();

    /// An opened, formatted and initialised instance.
    std::unique_ptr<AuInstance> OpenReady(double rate, UInt32 channels,
                                          UInt32 maxFrames = kMaxFrames);
    void Section(const char* name, void (Validator::*body)());
    bool Check(bool ok, const std::string& name, const std::string& detail = "")
    {
        return mReport.Check(ok, name, detail);
    }

    const AuBundle& mBundle;
    CheckReport& mReport;
};

/// Text of a status for failure details.
std::string StatusText(OSStatus status);
