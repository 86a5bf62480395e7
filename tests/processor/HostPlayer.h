#pragma once

#include "processor/KelvraAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

// A processor played as a host plays it: blocks of 10 ms at 48 kHz, each with its
// MIDI, and what it sounds judged by pitch. The initial patch sounds operator 1
// alone, a sine of amplitude 0.2 at full velocity; attack and release are made
// 1 ms, so a step of 200 ms ends in steady sound or in silence.
class HostPlayer
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480;
    static constexpr int windowSize = 4800; // the last 100 ms of a step, whole cycles of every note below

    // Notes whose frequencies are whole multiples of 10 Hz: 220, 440 and 880 Hz.
    static constexpr int lowA = 57, midA = 69, highA = 81;

    explicit HostPlayer (KelvraAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        set ("op_1_attack", 0.001f);
        set ("op_1_release", 0.001f);
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // One block with its MIDI.
    void playBlock (juce::MidiBuffer& midi)
    {
        processor.processBlock (buffer, midi);
        window.erase (window.begin(), window.begin() + blockSize);
        window.insert (window.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        for (int c = 0; c < 2; ++c)
            output.insert (output.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }

    // The events, one sample apart, at the start of the next block, then blocks
    // for 200 ms in all.
    void play (const std::vector<juce::MidiMessage>& events = {})
    {
        juce::MidiBuffer midi;
        for (size_t i = 0; i < events.size(); ++i)
            midi.addEvent (events[i], (int) i);
        playBlock (midi);
        for (int b = 1; b < 20; ++b)
        {
            midi.clear();
            playBlock (midi);
        }
    }

    // A step of a script: parameter values, then the events, then what is heard
    // (nothing: silence).
    struct Step
    {
        std::vector<std::pair<const char*, float>> parameters;
        std::vector<juce::MidiMessage> events;
        std::vector<int> heard;
    };

    void run (const std::vector<Step>& script)
    {
        for (size_t i = 0; i < script.size(); ++i)
        {
            SCOPED_TRACE ("step " + std::to_string (i + 1));
            for (const auto& [id, value] : script[i].parameters)
                set (id, value);
            play (script[i].events);
            EXPECT_EQ (heard(), script[i].heard);
            if (script[i].heard.empty())
            {
                EXPECT_TRUE (silent());
            }
        }
    }

    // Amplitude of the sine at the note's frequency in the last window.
    double level (int note) const
    {
        const double frequency = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        std::complex<double> sum;
        for (size_t n = 0; n < window.size(); ++n)
            sum += (double) window[n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * (double) n / sampleRate);
        return 2.0 * std::abs (sum) / (double) window.size();
    }

    // The notes of the three that sound in the last window; a level between
    // sounding and absent fails the test.
    std::vector<int> heard() const
    {
        std::vector<int> notes;
        for (int note : { lowA, midA, highA })
        {
            const double l = level (note);
            if (l > 0.15)
                notes.push_back (note);
            else if (l > 0.01)
                ADD_FAILURE() << "note " << note << " neither sounds nor is absent: level " << l;
        }
        return notes;
    }

    // Nothing at all in the last window: every voice has ended.
    bool silent() const
    {
        for (float s : window)
            if (s != 0.0f)
                return false;
        return true;
    }

    // Every sample of both channels since the player began.
    const std::vector<float>& everything() const { return output; }

    static juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 127); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

private:
    KelvraAudioProcessor& processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    std::vector<float> window = std::vector<float> ((size_t) windowSize, 0.0f);
    std::vector<float> output;
};
