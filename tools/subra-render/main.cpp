// SPDX-License-Identifier: MIT
// subra-render: processes sound files through ZT Subra, loaded as an Audio Unit.
#include "AuEffect.h"
#include "StopSignals.h"
#include "SubraRenderApp.h"

#include <iostream>

int main(int argc, char** argv)
{
    // Ctrl-C, SIGTERM and a closed terminal stop at once and leave no output behind.
    InstallStopSignals();

    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunSubraRender(
        args,
        [](const std::string& bundlePath) -> std::unique_ptr<Effect> {
            return std::make_unique<AuEffect>(bundlePath.empty() ? SUBRA_RENDER_DEFAULT_BUNDLE
                                                                 : bundlePath);
        },
        std::cout, std::cerr);
}
