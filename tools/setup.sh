#!/usr/bin/env bash
# First command of the README: install the dependencies, build everything (Release, in build/)
# and render the built-in demo through the plugin, processed and dry, into out/. CMAKE_ARGS adds
# configuration options (CI turns warnings into errors with it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# shellcheck disable=SC2086
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release ${CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"

mkdir -p out
render=build/tools/subra-render/subra-render
echo "== ZT Subra on the demo bass line (default settings): out/demo-subra.wav"
"$render" --demo --compensate out/demo-subra.wav
echo "== the same with both mixes at 0, for comparison: out/demo-dry.wav"
"$render" --demo --compensate --set PhantomMix=0 --set SubMix=0 out/demo-dry.wav
