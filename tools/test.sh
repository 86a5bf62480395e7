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

# --- Clang: the same sources built with Clang 14, warnings as errors, and
# every test (the bit-for-bit digests among them) run on that build too.
clang_build_dir=${KELVRA_CLANG_BUILD_DIR:-${build_dir}-clang}
CC=clang CXX=clang++ cmake -S . -B "$clang_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVRA_BUILD_BENCHMARKS=OFF
cmake --build "$clang_build_dir" -j "$jobs"
ctest --test-dir "$clang_build_dir" --output-on-failure -j "$jobs"
