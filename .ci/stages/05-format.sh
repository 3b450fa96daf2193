#!/usr/bin/env bash
# Fails when a tracked C or C++ file is not formatted the way the repository's .clang-format
# says, and lists those files. To format them all:
#   git ls-files -z '*.c' '*.cpp' '*.h' '*.mm' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/../.."

mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.mm')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no tracked C or C++ files found (not a git checkout?)" >&2
  exit 1
fi
unformatted=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done

if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'format: %s\n' "${unformatted[@]}" >&2
  echo "format: ${#unformatted[@]} of ${#files[@]} files differ from .clang-format;" \
    "run clang-format -i on them" >&2
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
