#!/usr/bin/env bash
# Validates the ZT Subra component bundle of the Release build with subra-auval, checks that the
# module exports only its factory and its two entry points, and runs the validator and the
# bounded random-call test of the Audio Unit binding under AddressSanitizer and
# UndefinedBehaviorSanitizer, and host calls from several threads under the address and thread
# sanitizers.
set -euo pipefail
cd "$(dirname "$0")/../.."

release=${BUILD_DIR:-build}
asan=${ASAN_BUILD_DIR:-build-asan}

cmake -S . -B "$release" >/dev/null
cmake --build "$release" --target subra-auval subra_au_component -j"$(nproc)"
bundle="$release/framework/au/ZT Subra.component"

echo "-- exported symbols of $bundle"
exports=$(nm -D --defined-only "$bundle/Contents/MacOS/ZT Subra" | awk '{print $3}' | sort | tr '\n' ' ')
echo "$exports"
if [ "$exports" != "Subra_Entry Subra_Factory Subra_ViewEntry " ]; then
  echo "auval: the component must export exactly Subra_Entry, Subra_Factory and Subra_ViewEntry" >&2
  exit 1
fi

echo "-- subra-auval $bundle"
"$release/tools/auvalidate/subra-auval" "$bundle"

echo "-- random calls under the sanitizers"
cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUBRA_SANITIZE=ON >/dev/null
cmake --build "$asan" --target test_au_random_calls test_au_threads subra_au_component \
  subra-auval -j"$(nproc)"
"$asan/tests/au/test_au_random_calls"
"$asan/tests/au/test_au_threads"

echo "-- subra-auval under the sanitizers: names, state and presets released as a host does"
# An over-release or a use after free is what this run is for; leaks are left to the tests.
ASAN_OPTIONS=detect_leaks=0 "$asan/tools/auvalidate/subra-auval" "$asan/framework/au/ZT Subra.component" | tail -n 1

echo "-- host calls from several threads under ThreadSanitizer"
tsan=${TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUBRA_TSAN=ON \
  -DSUBRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan" --target test_au_threads subra_au_component -j"$(nproc)"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan/tests/au/test_au_threads"
