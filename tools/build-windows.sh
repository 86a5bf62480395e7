#!/usr/bin/env bash
# Builds Kelvra for Windows x86-64 on this Debian machine: installs what is missing
# (tools/setup.sh), builds libpng, libjpeg and Google Benchmark once with MinGW-w64
# (tools/windows/build-dependencies.sh), cross-builds the Release standalone
# Kelvra.exe, the VST3 bundle Kelvra.vst3, the tests and the benchmarks into the
# Windows build folder, and packs Kelvra-Windows.zip there. The programs the
# Windows build runs on this machine (the artwork generator, the standalone test's
# driver) come from the Linux build, which it builds as far as they need.
# The tests then run under Wine: ctest --test-dir <Windows build folder>.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

linux_build=$(realpath -m "${KELVRA_BUILD_DIR:-build}")
windows_build=$(realpath -m "${KELVRA_WINDOWS_BUILD_DIR:-build-windows}")
jobs=${KELVRA_JOBS:-$(nproc)}

cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$linux_build" -j "$jobs" --target KelvraArtwork kelvra_standalone_window_test

bash tools/windows/build-dependencies.sh "$windows_build/deps" "$jobs"

cmake -S . -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW-w64.cmake" \
    -DKELVRA_WINDOWS_DEPENDENCIES="$windows_build/deps/prefix" \
    -DKELVRA_LINUX_ARTWORK_GENERATOR="$linux_build/resources/KelvraArtwork_artefacts/Release/KelvraArtwork" \
    -DKELVRA_LINUX_STANDALONE_TEST="$linux_build/tests/plugin/standalone/kelvra_standalone_window_test"
cmake --build "$windows_build" -j "$jobs"

echo "Windows archive: $windows_build/Kelvra-Windows.zip"
