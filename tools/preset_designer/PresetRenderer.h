#pragma once

#include "processor/KelvraAudioProcessor.h"

#include <vector>

// Plays notes on a processor as a musician would audition a preset: every note
// starts at once, is held for holdSeconds and then released; rendering goes on to
// totalSeconds. The processor is prepared afresh (stereo, 44100 Hz, 512-sample blocks)
// and its voices' random source seeded, so that a render repeats exactly.
namespace PresetRenderer
{
inline constexpr double sampleRate = 44100.0;
inline constexpr int blockSize = 512;
inline constexpr juce::int64 renderSeed = 1; // of the voices' random source, for every render

juce::AudioBuffer<float> render (KelvraAudioProcessor& processor, const std::vector<int>& notes, int velocity,
                                 double holdSeconds, double totalSeconds);

struct Measurement
{
    bool finite = true;
    float peak = 0.0f;
    // Time from the first sample until the signal stays below peak - 60 dB for good.
    double secondsTo60dB = 0.0;
};

Measurement measure (const juce::AudioBuffer<float>& audio);

// Spectral centroid (Hz) of the left channel over the first 186 ms, and the share
// of its energy below 200 Hz.
struct Spectrum
{
    double centroidHz = 0.0;
    double shareBelow200Hz = 0.0;
};

Spectrum spectrum (const juce::AudioBuffer<float>& audio);

// The audition of the factory set: a C major chord at C4, and a single C2 for basses.
inline const std::vector<int> chordC4 { 60, 64, 67 };
inline const std::vector<int> noteC2 { 36 };

// The basses: the category's presets and the two bass presets no category lists.
bool isBass (const juce::String& listName);
} // namespace PresetRenderer
