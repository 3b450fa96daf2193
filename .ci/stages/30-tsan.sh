#!/usr/bin/env bash
# Builds the thread tests under ThreadSanitizer and runs them: parameter changes from one
# thread against state reads and writes from another, and plugin instances constructed and
# rendered on several threads at once, an artwork bitmap decoded late for several threads at
# once, and subra-render's demo read while its threads work it out and its meters fed to their
# own thread, must show no data race.
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=${TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUBRA_TSAN=ON \
  -DSUBRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target test_framework_mutex test_plugin_threads test_raster \
  test_subra_render -j2
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build_dir/tests/framework/test_framework_mutex"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build_dir/tests/plugin/test_plugin_threads"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build_dir/tests/editor/raster/test_raster" --gtest_filter='RasterPngBitmap.*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build_dir/tests/subra-render/test_subra_render" --gtest_filter='DemoSignal.*:MeterThread.*'
