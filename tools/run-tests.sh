#!/usr/bin/env bash
# Second command of the README: build (if needed) and run every test.
# BUILD_DIR and CMAKE_ARGS select another configuration (CI uses them for the sanitizer build).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
