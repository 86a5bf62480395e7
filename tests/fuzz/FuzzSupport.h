#pragma once

#include "engine/KelvraAudioProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry points: every target defines the test; the support library
// defines the set-up, which runs initialise().
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// What every fuzz target shares: JUCE set up once, a private settings folder, and
// the checks of a processor after it took a hostile input.
namespace FuzzSupport
{
// A failed check ends the run with its message; libFuzzer keeps the input.
#define KELVRA_FUZZ_CHECK(condition, message)                                               \
    do                                                                                      \
    {                                                                                       \
        if (! (condition))                                                                  \
        {                                                                                   \
            std::fprintf (stderr, "check failed: %s (%s)\n", message, #condition);          \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)

// Inputs longer than this are left out (-1 keeps them from the corpus).
inline constexpr size_t maxInputSize = size_t { 1 } << 20;

// JUCE's message manager for the whole run (left to the process's end), and a
// settings folder of the run's own.
void initialise();

// The state tree as text, with every parameter's current value written into it.
juce::String stateText (KelvraAudioProcessor& processor);

// The same without the dirty flag, which writing the values into the tree may raise
// depending on what the parameters held before.
juce::String contentText (KelvraAudioProcessor& processor);

// Every parameter holds a finite value inside its range.
bool parametersAreSound (KelvraAudioProcessor& processor);

// Plays a note for a few blocks: the output stays finite and bounded.
bool rendersSoundly (KelvraAudioProcessor& processor);

// True when the texts are equal; otherwise prints where they first differ.
bool sameText (const juce::String& expected, const juce::String& actual);

// A save and restore into a fresh processor gives back the same state.
bool survivesARoundTrip (KelvraAudioProcessor& processor);
} // namespace FuzzSupport
