// SPDX-License-Identifier: MIT
#include "CheckReport.h"

#include <cstdio>

bool CheckReport::Check(bool ok, const std::string& name, const std::string& detail)
{
    if (ok)
    {
        ++mPassed;
        std::printf("PASS %s\n", name.c_str());
    }
    else
    {
        ++mFailed;
        std::printf("FAIL %s: %s\n", name.c_str(), detail.c_str());
    }
    // Flushing after each line keeps every result already printed even if the process stops during
    // a later check.
    std::fflush(stdout);
    return ok;
}

void CheckReport::PrintSummary() const
{
    std::printf("%d passed, %d failed\n", mPassed, mFailed);
}
