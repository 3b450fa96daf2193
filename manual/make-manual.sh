#!/usr/bin/env bash
# Typesets the manual: renders a bass note through the plugin for the spectrum picture, takes
# the parameter table from the renderer, wraps the editor's snapshot (when the snapshot tool is
# built) and runs groff.
# make-manual.sh SOURCE OUT.pdf WORKDIR VERSION RENDER FIGURES [EDITOR BUNDLE]
set -euo pipefail
source=$1 out=$2 work=$3 version=$4 render=$5 figures=$6
editor=${7:-} bundle=${8:-}

mkdir -p "$work"
cd "$work"

# groff's PDF output embeds pictures with a simple PDF reader that stumbles over the comments
# cairo writes into its files; ghostscript rewrites them plainly.
plain_pdf() {
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o "$2" "$1"
}

"$figures" note note.wav
"$render" --quiet --compensate --set SubMix=50 note.wav note-subra.wav
"$figures" spectrum note.wav note-subra.wav spectrum-cairo.pdf
plain_pdf spectrum-cairo.pdf spectrum.pdf

# One table row per parameter: title, parameter name, range with unit, default with unit.
declare -A titles=([Threshold]="THRS." [PhantomFreq]="PHANT. FREQ" [PhantomMix]="PHANT. MIX"
  [SubOrder]="SUB OCT." [SubMix]="SUB MIX" [OutGain]="OUT GAIN" [MonoOut]="MONO OUT"
  [AdaptivePhant]="ADAPTIVE")
"$render" --list-params | tail -n +2 | while read -r name min max default unit; do
  case $name in
    SubOrder) range="1 to 4 octaves"; default="1" ;;
    MonoOut|AdaptivePhant) range="off or on"; [ "$default" = 0 ] && default=off || default=on ;;
    *) range="$min to $max${unit:+ $unit}"; default="$default${unit:+ $unit}" ;;
  esac
  printf '%s@%s@%s@%s\n' "${titles[$name]:-$name}" "$name" "${range//-/\\-}" "${default//-/\\-}"
done > params.tbl
[ "$(wc -l < params.tbl)" -eq 8 ] || { echo "make-manual: expected 8 parameters" >&2; exit 1; }

picture=0
if [ -n "$editor" ]; then
  "$editor" --snapshot editor.png --bundle "$bundle"
  "$figures" picture editor.png 454 editor-cairo.pdf
  plain_pdf editor-cairo.pdf editor.pdf
  picture=1
fi

# -s reads the table rows in (.so) before tbl sees them; -U lets the picture macro ask
# pdfinfo for each picture's size.
groff -s -ms -t -U -Tpdf -rEP=$picture -dVERSION="$version" "$source" > manual.tmp.pdf
mv manual.tmp.pdf "$out"
