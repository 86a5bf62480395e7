#!/usr/bin/env bash
# Installs what is missing, builds everything (Release) and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build_dir=${KELVRA_BUILD_DIR:-build}
jobs=$(nproc)

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
