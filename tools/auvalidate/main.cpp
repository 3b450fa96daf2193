// SPDX-License-Identifier: MIT
// subra-auval: validates an effect component bundle the way a host's validation would.
#include "Validator.h"

#include <cstdio>
#include <cstring>

// Exits with 2 on wrong usage, 1 if any check failed, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0)
    {
        std::fprintf(stderr, "usage: subra-auval <path of the .component bundle>\n");
        return 2;
    }
    CheckReport report;
    std::unique_ptr<AuBundle> bundle;
    try
    {
        bundle = AuBundle::Load(argv[1]);
        report.Check(true, "load bundle " + std::string(argv[1]));
    }
    catch (const AuHostError& e)
    {
        // A bundle that fails to load counts as one failed check. The validator is skipped, but
        // the summary is still printed.
        report.Fail("load bundle " + std::string(argv[1]), e.what());
    }
    if (bundle)
    {
        Validator validator(*bundle, report);
        validator.Run();
    }
    report.PrintSummary();
    return report.Failed() == 0 ? 0 : 1;
}
