#!/usr/bin/env bash
# Installs, from Debian's archive, every package the build, the tests, the benchmark programs
# and the CI stages need (not the LV2 peers tools/lv2-peers.sh compares with, if installed).
# Idempotent: when everything is present it does not touch apt at all.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev
  libsndfile1-dev
  libpng-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libcairo2-dev groff ghostscript poppler-utils perl
  clang libclang-rt-14-dev clang-format
  lv2-dev lilv-utils serdi
  ardour
  libx11-dev libxtst-dev xvfb xdotool x11-apps x11-utils netpbm
  gnustep-make libgnustep-base-dev libgnustep-gui-dev gobjc++
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
