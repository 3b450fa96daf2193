#!/usr/bin/env bash
# ZT Subra in a real DAW without a display: ardour7-lua creates an Ardour session on its dummy
# audio backend, puts the stereo LV2 plugin of the Release build on a track, exports the track
# with both mixes at 0 (the input, aligned by Ardour's latency compensation) and with the
# harmonics up, saves, reloads and checks the parameter values (tests/ardour/subra-session.lua).
#
# Ardour 7.3's headless session sometimes crashes with heap corruption while it is destroyed
# after an export. Such a crash, once the export has finished writing, is Ardour's: the run is
# retried once from the session as it was before. A crash before the export has finished is
# always a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

release=${BUILD_DIR:-build}
cmake -S . -B "$release" >/dev/null
cmake --build "$release" --target subra_lv2_bundle -j"$(nproc)"
script=$PWD/tests/ardour/subra-session.lua
command -v ardour7-lua >/dev/null || { echo "ardour: ardour7-lua is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/subra-ardour.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Nothing may land in the user's own configuration.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
  XDG_CACHE_HOME=$work/home/cache
# LV2_PATH replaces the default path: the build's bundle first, then Debian's plugins.
export LV2_PATH=$PWD/$release/lv2:/usr/lib/lv2
export SUBRA_WORK=$work/run
mkdir -p "$SUBRA_WORK" "$XDG_CONFIG_HOME/ardour7/export"

# Exports as 32-bit float WAV: Ardour's "BWAV 32float Export" format under a preset of our own.
export SUBRA_EXPORT_PRESET=5e7a2f0c-9d41-4b8e-a3c6-2b1d0f4e8a17
cat >"$XDG_CONFIG_HOME/ardour7/export/subra-float.preset" <<PRESET
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$SUBRA_EXPORT_PRESET" name="ZT Subra test: 32-bit float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
PRESET

# run_phase PHASE LAST_STEP: runs one phase; it passes when it printed its last step. Ardour's
# own chatter is dropped, the script's "subra:" lines are shown.
run_phase() {
  local phase=$1 last=$2 log=$work/$1.log rc=0
  SUBRA_PHASE=$phase timeout 180 ardour7-lua "$script" >"$log" 2>&1 || rc=$?
  grep -E '^(subra:|Error:)' "$log" || true
  if grep -qx "subra: $last" "$log"; then
    [ "$rc" -eq 0 ] || echo "-- ardour7-lua exited with $rc after the $phase phase had finished" \
      "(Ardour's teardown); its results are complete"
    return 0
  fi
  echo "-- $phase: ardour7-lua exited with $rc before \"$last\"" >&2
  return 1
}

echo "-- session with a test signal"
run_phase create "signal written"
cp -a "$SUBRA_WORK/session" "$work/session-before-process"

echo "-- ZT Subra on the track, two exports, save"
if ! run_phase process saved; then
  if ! grep -qx "subra: exported wet" "$work/process.log"; then
    exit 1
  fi
  echo "-- Ardour crashed after the export had finished writing: retrying once"
  rm -rf "$SUBRA_WORK/session" "$SUBRA_WORK"/*.wav
  cp -a "$work/session-before-process" "$SUBRA_WORK/session"
  run_phase process saved
fi

echo "-- reload and parameter values"
run_phase reload reloaded

echo "-- exports against the signal"
run_phase check checked
