// SPDX-License-Identifier: MIT
// subra-render: processes sound files through ZT Subra, loaded as an Audio Unit.
#include "AuEffect.h"
#include "SubraRenderApp.h"

#include <csignal>
#include <iostream>

namespace
{

extern "C" void OnStopSignal(int) { RequestRenderStop(); }

} // namespace

int main(int argc, char** argv)
{
  // Ctrl-C stops at the next block and removes the unfinished output.
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);

  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunSubraRender(
      args,
      [](const std::string& bundlePath) -> std::unique_ptr<Effect> {
        return std::make_unique<AuEffect>(bundlePath.empty() ? SUBRA_RENDER_DEFAULT_BUNDLE
                                                             : bundlePath);
      },
      std::cout, std::cerr);
}
