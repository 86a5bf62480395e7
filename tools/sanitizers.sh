#!/usr/bin/env bash
# The builds beside the Release one, each in a folder of its own inside it:
#   <build>/asan  Clang, AddressSanitizer + UndefinedBehaviorSanitizer: every test, the
#                 plug-in as the VST3 host tests load it, and the fuzz targets, each
#                 run for a fixed number of inputs;
#   <build>/tsan  Clang, ThreadSanitizer: the concurrency stress test.
# Usage: bash tools/sanitizers.sh [build folder]   (default: $KELVRA_BUILD_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-${KELVRA_BUILD_DIR:-build}}
jobs=${KELVRA_JOBS:-$(nproc)}
suppressions=$PWD/tests/sanitizers

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
        -DKELVRA_BUILD_BENCHMARKS=OFF -DKELVRA_TEST_EACH_IN_OWN_PROCESS=OFF)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"

cmake -S . -B "$build_dir/asan" "${common[@]}" -DKELVRA_SANITIZE=address,undefined -DKELVRA_BUILD_FUZZERS=ON
cmake --build "$build_dir/asan" -j "$jobs"
ctest --test-dir "$build_dir/asan" --output-on-failure -j "$jobs"

cmake -S . -B "$build_dir/tsan" "${common[@]}" -DKELVRA_SANITIZE=thread
cmake --build "$build_dir/tsan" -j "$jobs" --target kelvra_concurrency_tests
ctest --test-dir "$build_dir/tsan" --output-on-failure -R '^kelvra_concurrency_tests$'
