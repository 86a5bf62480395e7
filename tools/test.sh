#!/usr/bin/env bash
# Installs what is missing, builds everything (Release) for Linux and runs all tests,
# builds everything for Windows (tools/build-windows.sh) and runs its tests under
# Wine, then a short soak run and the sanitizer builds with the fuzz targets
# (tools/sanitizers.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build_dir=${KELVRA_BUILD_DIR:-build}
windows_build_dir=${KELVRA_WINDOWS_BUILD_DIR:-build-windows}
jobs=${KELVRA_JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"

# The Windows build; its tests start and end their own Wine session and X server.
KELVRA_BUILD_DIR=$build_dir KELVRA_WINDOWS_BUILD_DIR=$windows_build_dir bash tools/build-windows.sh
ctest --test-dir "$windows_build_dir" --output-on-failure -j "$jobs"

# A short soak run, then the Clang builds (tools/sanitizers.sh): every test and the
# fuzz targets under ASan and UBSan, warnings as errors as here, and the
# concurrency stress test under TSan.
"$build_dir/bench/kelvra_soak" --seconds "${KELVRA_SOAK_SECONDS:-20}"
bash tools/sanitizers.sh "$build_dir"
