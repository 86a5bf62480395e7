#pragma once

#include "processor/KelvraAudioProcessor.h"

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

// A new folder for the files of one run, in memory where the system offers a folder
// there: every input is written as a file and saved again.
juce::File scratchFolder (const juce::String& name);

// The state tree, with every parameter's current value written into it.
juce::ValueTree state (KelvraAudioProcessor& processor);

// The same without the dirty flag, which writing the values into the tree may raise
// depending on what the parameters held before.
juce::ValueTree content (KelvraAudioProcessor& processor);

// True when the trees hold the same properties and children, or at least read the
// same as text; otherwise prints where their texts first differ.
bool sameState (const juce::ValueTree& expected, const juce::ValueTree& actual);

// Every parameter holds a finite value inside its range.
bool parametersAreSound (KelvraAudioProcessor& processor);

// One processor for the whole run, brought back to the same clean state before each
// input: building a processor per input took most of an input's time. Prepared once
// at 44.1 kHz in blocks of 64 samples.
class ReusedProcessor
{
public:
    ReusedProcessor();

    KelvraAudioProcessor& operator*() { return processor; }
    KelvraAudioProcessor* operator->() { return &processor; }

    // Puts back the state of a new processor where it was changed, lowers the
    // state-replaced flag (so that it tells whether the next input replaced the state)
    // and releases the on-screen keys.
    void reset();

    // The clean state, as state() gives it.
    const juce::ValueTree& cleanState() const { return clean; }

    // Saved, brought back to the clean state and restored, the processor holds the
    // same state as before.
    bool survivesARoundTrip();

    // Plays a note for a few blocks from silence, as after any change of state (voices
    // and effects reset, no note held, the voices' randomness seeded alike): the output
    // stays finite and bounded.
    bool rendersSoundly();

private:
    bool render (juce::MidiBuffer midi);

    KelvraAudioProcessor processor;
    juce::ValueTree clean;
    juce::AudioBuffer<float> buffer;
};
} // namespace FuzzSupport
