#!/usr/bin/env bash
# Builds the waveform queue's two-thread check with Clang's ThreadSanitizer (JUCE's
# core modules only) into <build folder>-tsan-waveform and runs it; fails on any race.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${KELVRA_BUILD_DIR:-build}-tsan-waveform"
mkdir -p "$out"
modules=/usr/share/juce/modules
flags=(-std=c++20 -O1 -g -fsanitize=thread -I"$modules" -I.
       -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DJUCE_STANDALONE_APPLICATION=1 -DJUCE_USE_CURL=0
       -DJUCE_MODULE_AVAILABLE_juce_core=1 -DJUCE_MODULE_AVAILABLE_juce_audio_basics=1 -DNDEBUG=1)
sources=("$modules/juce_core/juce_core.cpp" "$modules/juce_audio_basics/juce_audio_basics.cpp"
         libraries/ui/WaveformVisualiser.cpp tests/libraries/ui/tsan/WaveformQueueRace.cpp)

# JUCE's modules are compiled once; the project's two files every time.
objects=()
pids=()
for source in "${sources[@]}"; do
  object="$out/$(basename "$source" .cpp).o"
  objects+=("$object")
  if [ ! -f "$object" ] || [[ "$source" != "$modules"/* ]]; then
    clang++ "${flags[@]}" -c "$source" -o "$object" &
    pids+=($!)
  fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
clang++ -fsanitize=thread "${objects[@]}" -o "$out/waveform_queue_race" -lpthread -ldl -lrt -lz
TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$out/waveform_queue_race"
