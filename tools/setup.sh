#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the standalone need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config git
  juce-modules-source
  libasound2 libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxsimd-dev
  xvfb xauth x11-utils x11-apps xdotool openbox imagemagick
  fonts-lato fonts-dejavu-core
  python3 patch
  clang libclang-rt-14-dev libfuzzer-14-dev llvm-14
  # The Windows build (tools/build-windows.sh): MinGW-w64 with posix threads, its
  # zlib, the source packages of the other libraries, and Wine for the tests.
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
