#!/usr/bin/env bash
# Installs what Kestrune needs to build, run and test on Debian 12, only what is
# missing, then configures and builds the given preset (default: "default").
# Safe to run again at any time.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation xvfb xauth libxtst6 openbox x11-utils libxcb1-dev
  python3 srecord xfonts-base pcf2bdf netpbm xdotool imagemagick
  clang lld libclang-rt-14-dev clang-tidy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs="$(nproc)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
