#!/usr/bin/env bash
# Installs what is missing, builds the standalone program (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build_dir=${KELVRA_BUILD_DIR:-build}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --target Kelvra_Standalone Kelvra_VST3 -j "$(nproc)"
exec "$build_dir/plugin/Kelvra_artefacts/Release/Standalone/Kelvra" "$@"
