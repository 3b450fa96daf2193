#!/usr/bin/env bash
# Measures, in one run on one machine, ZT Subra's stereo LV2 plugin and the Debian-packaged LV2
# plugins a user would pick instead, with lilv's lv2bench at blocks of 64 and 512 frames, and
# prints a Markdown table: seconds of processing per second of audio (wall clock, as lv2bench
# times), real-time factor, and the
# ratio to ZT Subra (below 1: cheaper than ZT Subra).
#
#   bash tools/lv2-peers.sh            # after bash tools/setup.sh
#   FRAMES=960000 REPEATS=5 bash tools/lv2-peers.sh
#
# lv2bench runs each plugin at 48 kHz on silent input with its default settings and times the
# run() calls by the wall clock; each figure is the best of REPEATS runs, so that other work on
# the machine inflates it as little as possible. Peers: apt-get install calf-plugins
# lsp-plugins-lv2 mda-lv2 (a peer that is not installed is listed as such).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
frames=${FRAMES:-480000}
repeats=${REPEATS:-3}
rate=48000 # lv2bench's rate

command -v lv2bench >/dev/null || { echo "lv2-peers: lv2bench (lilv-utils) is missing" >&2; exit 1; }
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target subra_lv2_bundle -j"$(nproc)" >/dev/null
export LV2_PATH=$PWD/$build/lv2:/usr/lib/lv2

plugins=(
  "ZT Subra (Stereo)|urn:tarnwig:zt-subra:stereo"
  "Calf Bass Enhancer|http://calf.sourceforge.net/plugins/BassEnhancer"
  "LSP Loudness Compensator Stereo (FFT filter)|http://lsp-plug.in/plugins/lv2/loud_comp_stereo"
  "MDA SubSynth|http://drobilla.net/plugins/mda/SubSynth"
)
installed=$(lv2ls 2>/dev/null)

# best_time URI BLOCK: the shortest of the repeated lv2bench times, in seconds.
best_time() {
  local best="" t
  for _ in $(seq "$repeats"); do
    t=$(lv2bench -b "$2" -n "$frames" "$1" 2>/dev/null | awk -v uri="$1" '$2 == uri { print $1 }')
    [ -n "$t" ] || return 1
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

audio_seconds=$(awk -v f="$frames" -v r="$rate" 'BEGIN { print f / r }')
echo "lv2bench, $frames frames at $rate Hz ($audio_seconds s of audio), best of $repeats," \
  "$(nproc) cores, $(date -u +%Y-%m-%d)"
echo
echo "| plugin | block | s per audio s | real-time factor | ratio to ZT Subra |"
echo "|---|---:|---:|---:|---:|"
for block in 64 512; do
  reference=""
  for entry in "${plugins[@]}"; do
    name=${entry%%|*} uri=${entry#*|}
    if ! grep -qxF "$uri" <<<"$installed"; then
      echo "| $name | $block | not installed | | |"
      continue
    fi
    if ! t=$(best_time "$uri" "$block"); then
      echo "| $name | $block | lv2bench failed | | |"
      continue
    fi
    [ -n "$reference" ] || reference=$t
    awk -v n="$name" -v b="$block" -v t="$t" -v s="$audio_seconds" -v ref="$reference" 'BEGIN {
      per = t / s
      printf "| %s | %d | %.5f | %.0f | %.3f |\n", n, b, per, (per > 0 ? 1 / per : 0), t / ref
    }'
  done
done
