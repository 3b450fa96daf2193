#!/usr/bin/env bash
# subra-editor in real windows on Xvfb, driven by xdotool as a user drives it: a drag on a
# knob, a click on a check box, a double click back to a knob's default, a value typed into a
# value field. The saved state must equal what the off-screen editor makes of the same
# actions, the window must show exactly the off-screen snapshot of that state, and the editor
# must paint and take events inside a window made by someone else. Last, the X server dies
# under the editor: it must save the state and end with an error, not crash.
# Uses the release build of tools/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${X11_BUILD_DIR:-build}
editor=$PWD/$build/tools/subra-editor/subra-editor
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  jobs -p | xargs -r kill 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "x11: $*" >&2; exit 1; }

start_server() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Waits for a top-level window whose name contains $1 and prints its id.
window_named() { xdotool search --sync --onlyvisible --name "$1" | head -n1; }

# Waits (up to 10 s) for the background job $1 to end and returns its status.
wait_for() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "subra-editor did not end"
  local status=0
  wait "$1" || status=$?
  return $status
}

settings() { "$editor" --state "$1" --print-state; }

start_server

# Places on the editor (x,y from its top-left corner), as the plugin lays it out.
mix_knob=(288 120)      # PHANT. MIX
sub_knob=(288 266)      # SUB MIX
mono_box=(398 198)      # MONO OUT check box
adaptive_box=(398 112)  # ADAPTIVE check box
gain_field=(400 320)    # OUT GAIN value field

echo "-- a first state, saved on close"
"$editor" --set PhantomMix=30 --set SubMix=70 --save-state "$work/s0.state" --still &
pid=$!
win=$(window_named "ZT Subra - $work/s0.state")
xdotool windowclose "$win"
wait_for $pid || fail "closing the window failed"
[ "$(settings "$work/s0.state" | grep -c -e '^PhantomMix=30$' -e '^SubMix=70$')" = 2 ] ||
  fail "the first state lacks its settings"

echo "-- drag, click, double click and typing in the window"
"$editor" --state "$work/s0.state" --save-state "$work/s1.state" --still &
pid=$!
win=$(window_named "ZT Subra")
xdotool mousemove --window "$win" "${mix_knob[0]}" "${mix_knob[1]}" mousedown 1 \
  mousemove --window "$win" "${mix_knob[0]}" $((mix_knob[1] - 20)) \
  mousemove --window "$win" "${mix_knob[0]}" $((mix_knob[1] - 40)) mouseup 1
xdotool mousemove --window "$win" "${mono_box[@]}" click 1
xdotool mousemove --window "$win" "${sub_knob[@]}" click --repeat 2 --delay 60 1
xdotool mousemove --window "$win" "${gain_field[@]}" click 1
# xdotool warns that the focus is the pointer root when no window manager runs.
xdotool type --delay 20 -- "-6.5x" 2>/dev/null
xdotool key Return 2>/dev/null
# Ctrl+S saves while the window stays open.
xdotool key ctrl+s 2>/dev/null
for _ in $(seq 50); do [ -s "$work/s1.state" ] && break; sleep 0.1; done
[ -s "$work/s1.state" ] || fail "Ctrl+S wrote no state"
kill -0 $pid || fail "the window closed on Ctrl+S"
# The pointer leaves, so no control shows it hovering.
xdotool mousemove 700 550
sleep 0.5
xwd -id "$win" -silent >"$work/window.xwd"
xdotool windowclose "$win"
wait_for $pid || fail "closing the window failed"

# The off-screen editor, given the same actions, must reach the same settings: the double
# click puts SUB MIX back to its default.
sub_default=$("$editor" --print-state | sed -n 's/^SubMix=//p')
"$editor" --state "$work/s0.state" --set "SubMix=$sub_default" \
  --drag "${mix_knob[0]},${mix_knob[1]},0,-40" --click "${mono_box[0]},${mono_box[1]}" \
  --click "${gain_field[0]},${gain_field[1]}" --type -6.5 --print-state >"$work/expected"
settings "$work/s1.state" >"$work/saved"
diff -u "$work/expected" "$work/saved" || fail "the saved state differs from the off-screen editor's"
diff -q <(settings "$work/s0.state") "$work/saved" >/dev/null && fail "the actions changed nothing"
sed 's/^/   /' "$work/saved"
grep -q '^OutGain=-6.5$' "$work/saved" || fail "the typed value did not arrive"
grep -q '^MonoOut=1$' "$work/saved" || fail "the check box did not flip"

echo "-- the window shows the off-screen snapshot, pixel for pixel"
"$editor" --state "$work/s1.state" --snapshot "$work/snapshot.png"
xwdtopnm "$work/window.xwd" 2>/dev/null >"$work/window.ppm"
pngtopnm "$work/snapshot.png" >"$work/snapshot.ppm"
[ -s "$work/window.ppm" ] || fail "no screenshot"
cmp -s "$work/window.ppm" "$work/snapshot.ppm" || fail "the window differs from the snapshot"

echo "-- inside a window made by someone else"
xlogo -geometry 600x500+50+50 -name subra-parent 2>/dev/null &
parent_pid=$!
parent=$(window_named subra-parent)
"$editor" --state "$work/s1.state" --save-state "$work/s2.state" --parent "$parent" --still &
pid=$!
child=
for _ in $(seq 100); do
  child=$(xwininfo -children -id "$parent" | sed -n 's/^ *\(0x[0-9a-f]*\) (has no name): () *454x375+0+0.*/\1/p' | head -n1)
  [ -n "$child" ] && break
  sleep 0.1
done
[ -n "$child" ] || fail "no editor inside the parent window"
sleep 0.3
xwd -id "$child" -silent | xwdtopnm 2>/dev/null >"$work/child.ppm"
"$editor" --state "$work/s1.state" --snapshot "$work/snapshot1.png"
pngtopnm "$work/snapshot1.png" | cmp -s - "$work/child.ppm" || fail "the embedded editor paints wrong"
xdotool mousemove --window "$child" "${adaptive_box[@]}" click 1
xdotool mousemove 5 590
xdotool key --window "$child" ctrl+s 2>/dev/null
for _ in $(seq 50); do [ -s "$work/s2.state" ] && break; sleep 0.1; done
settings "$work/s2.state" | grep -q '^AdaptivePhant=1$' || fail "the embedded editor took no click"
# The host closes its window: the editor goes with it.
kill $parent_pid
wait_for $pid || fail "the embedded editor failed when its parent went away"

echo "-- the X server goes away under the editor"
"$editor" --state "$work/s1.state" --save-state "$work/s3.state" 2>"$work/lost.err" &
pid=$!
window_named "ZT Subra" >/dev/null
kill "$xvfb"
xvfb=
status=0
wait_for $pid || status=$?
[ $status = 1 ] || fail "subra-editor ended with status $status, not 1, when the server went away"
cmp -s "$work/s1.state" "$work/s3.state" || fail "the state was not saved when the server went away"
grep -q "connection to the X server was lost" "$work/lost.err" || fail "no error: $(cat "$work/lost.err")"
echo "x11: all passed"
