#pragma once

#include "tests/common/ToneFrequency.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

// A4 played on a processor at its default patch, one sine carrier at full gain
// and level, which sounds at 0.2 of full scale.
namespace HeldA4
{
inline constexpr int blockSize = 256;

using Signal = std::vector<std::vector<float>>; // [channel][sample]

// Note 69 (440 Hz in the default tuning) held for 50 blocks, then 10 blocks of
// its 10 ms release.
inline Signal play (juce::AudioProcessor& processor)
{
    Signal out (2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < 60; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        if (b == 50)
            midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (size_t c = 0; c < 2; ++c)
            out[c].insert (out[c].end(), buffer.getReadPointer ((int) c), buffer.getReadPointer ((int) c) + blockSize);
    }
    return out;
}

inline int nonFinite (const Signal& signal)
{
    int count = 0;
    for (const auto& channel : signal)
        for (auto x : channel)
            count += std::isfinite (x) ? 0 : 1;
    return count;
}

// After its 5 ms attack the left channel is a steady tone of 0.2 x full scale
// at 440 Hz for the rate the processor runs at.
inline void expectInTuneAt (const Signal& out, double sampleRate)
{
    EXPECT_EQ (nonFinite (out), 0);
    const size_t from = 2 * blockSize, to = 40 * blockSize;
    const auto held = juce::FloatVectorOperations::findMinAndMax (out[0].data() + from, (int) (to - from));
    EXPECT_NEAR (held.getEnd(), 0.2f, 0.002f);
    EXPECT_NEAR (held.getStart(), -0.2f, 0.002f);
    EXPECT_NEAR (toneFrequency (out[0].data() + from, to - from, sampleRate), 440.0, 440.0 * 1e-4) << "at " << sampleRate << " Hz";
}

// The rates a host may prepare with that are no rates.
struct UnusableRate
{
    const char* name;
    double rate;
};

inline void PrintTo (const UnusableRate& unusable, std::ostream* os) { *os << unusable.name; }

inline const auto unusableRates = ::testing::Values (UnusableRate { "Zero", 0.0 }, UnusableRate { "Negative", -48000.0 },
                                                     UnusableRate { "NaN", std::numeric_limits<double>::quiet_NaN() },
                                                     UnusableRate { "Infinity", std::numeric_limits<double>::infinity() });

inline std::string rateName (const ::testing::TestParamInfo<UnusableRate>& info) { return info.param.name; }
} // namespace HeldA4
