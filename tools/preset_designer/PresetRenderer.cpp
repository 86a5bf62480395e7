/*
 * Plays auditions on a processor and measures the result. render prepares the processor, sends
 * note-ons at the first sample and note-offs at the hold time, and collects the output block by
 * block. measure and spectrum then read only the returned buffer.
 */
#include "PresetRenderer.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace PresetRenderer
{
juce::AudioBuffer<float> render (KelvraAudioProcessor& processor, const std::vector<int>& notes, int velocity,
                                 double holdSeconds, double totalSeconds)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.stateReplaced = true; // silences whatever still sounds from an earlier render
    processor.seedVoiceRandomness (renderSeed); // noise and drift alike on every run

    // For 5.0 s and 2.0 s this gives 220500 and 88200 samples. The note-offs fall in the block
    // starting at 88064 (172 x 512), at offset 136, and the last block is 340 samples long.
    const auto total = static_cast<int> (std::lround (totalSeconds * sampleRate));
    const auto release = static_cast<int> (std::lround (holdSeconds * sampleRate));
    juce::AudioBuffer<float> audio (2, total);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = std::min (blockSize, total - start);
        block.setSize (2, length, false, false, true);
        midi.clear();

        for (const auto note : notes)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity)), 0);
            // A hold time at or past the total length sends no note-off.
            if (release >= start && release < start + length)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), release - start);
        }

        processor.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, start, block, channel, 0, length);
    }
    return audio;
}

bool isBass (const juce::String& listName)
{
    return KelvraAudioProcessor::categoryForPreset (listName) == "Bass" || listName == "Destroyed_Bass"
        || listName == "Dire_Depths";
}

Measurement measure (const juce::AudioBuffer<float>& audio)
{
    Measurement result;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = audio.getSample (channel, i);
            result.finite = result.finite && std::isfinite (x);
            result.peak = std::max (result.peak, std::abs (x));
        }

    // Scans each channel backwards down to the latest index found so far and keeps the latest
    // sample at or above -60 dB of the peak. An index of 132299 gives 132300 / 44100 = 3.0 s. For
    // an all-zero buffer the threshold is 0, so the result is the whole length.
    int lastLoud = -1;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = audio.getNumSamples() - 1; i > lastLoud; --i)
            if (std::abs (audio.getSample (channel, i)) >= result.peak * 0.001f)
            {
                lastLoud = i;
                break;
            }

    result.secondsTo60dB = (lastLoud + 1) / sampleRate;
    return result;
}

Spectrum spectrum (const juce::AudioBuffer<float>& audio)
{
    // 8192 samples, 186 ms at 44100 Hz, are Hann-windowed and zero-padded if the audio is shorter.
    // Bins are about 5.38 Hz apart, so "below 200 Hz" is bins 1 to 37; bin 0 is skipped.
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < std::min (size, audio.getNumSamples()); ++i)
        data[(size_t) i] = audio.getSample (0, i) * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / size));
    fft.performFrequencyOnlyForwardTransform (data.data());

    double total = 0.0, weighted = 0.0, low = 0.0;
    for (int bin = 1; bin < size / 2; ++bin)
    {
        const auto hz = bin * sampleRate / size;
        const auto energy = static_cast<double> (data[(size_t) bin]) * data[(size_t) bin];
        total += energy;
        weighted += energy * hz;
        low += hz < 200.0 ? energy : 0.0;
    }
    // A silent window gives a zero centroid and a zero share.
    return total > 0.0 ? Spectrum { weighted / total, low / total } : Spectrum {};
}
} // namespace PresetRenderer
