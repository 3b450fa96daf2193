// SPDX-License-Identifier: MIT
#pragma once

#include <string>

/// Prints one line per check and counts the outcomes.
class CheckReport
{
public:
    /// Records one check; detail says what was seen when it failed. Returns ok.
    bool Check(bool ok, const std::string& name, const std::string& detail = "");
    /// Records a check that could not run because something before it failed.
    void Fail(const std::string& name, const std::string& detail) { Check(false, name, detail); }
    int Passed() const { return mPassed; }
    int Failed() const { return mFailed; }
    /// Prints "N passed, N failed".
    void PrintSummary() const;

private:
    int mPassed = 0;
    int mFailed = 0;
};
