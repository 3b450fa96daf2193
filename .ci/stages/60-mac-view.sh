#!/usr/bin/env bash
# Compiles the macOS view binding (editor/mac/, Objective-C++) against GNUstep's AppKit and
# Foundation and the project's CoreGraphics/CoreText declarations, so that a typo or a wrong
# type in code that only runs on a Mac shows here. Nothing is linked or run.
set -euo pipefail
cd "$(dirname "$0")/../.."

# GNUstep's own headers are system headers here: their warnings are not ours.
objc_flags=$(gnustep-config --objc-flags | sed -e "s/-I\//-isystem \//g" -e "s/-MMD//; s/-MP//")
includes=(-Istandin/view-include -Istandin/include -Ieditor -Ieditor/raster -Icontainers
          -Iframework -Iframework/au)
for source in editor/mac/*.mm framework/au/*.mm; do
  [ -e "$source" ] || continue
  echo "-- $source"
  # shellcheck disable=SC2086
  g++ -x objective-c++ -std=gnu++17 $objc_flags -Wall -Wextra -Werror -Wno-subobject-linkage \
    -Wno-deprecated-declarations "${includes[@]}" ${EXTRA_INCLUDES:-} -include standin/view-include/AppKitRecentMethods.h -fsyntax-only "$source"
done
