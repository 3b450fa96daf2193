#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for about 30 seconds on a copy of its
# seed corpus, so that the repository is never written. Any crash, leak or sanitizer report
# fails the stage; the input that caused it is kept in <build dir>/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."

build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
targets=(fuzz_state_chunk fuzz_preset_bank fuzz_base64 fuzz_channel_string fuzz_png_loader fuzz_text_draw)

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSUBRA_BUILD_FUZZERS=ON -DSUBRA_WERROR=ON -DSUBRA_BUILD_TESTS=OFF -DSUBRA_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$build_dir" --target "${targets[@]}" -j2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build_dir/fuzz-artifacts"
mkdir -p "$artifacts"

for t in "${targets[@]}"; do
  echo "-- $t for ${seconds}s"
  cp -r "fuzz/corpus/$t" "$work/$t"
  "$build_dir/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "$work/$t" 2>"$work/$t.log" || {
    tail -n 60 "$work/$t.log"
    echo "fuzz: $t failed; reproducer in $artifacts/" >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$work/$t.log" || true
done
