#include "tests/common/ToneFrequency.h"
#include "tests/plugin/host/Vst3HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// A host that prepares with a rate that is no rate, then with a good one: the
// plug-in keeps the rate it had, and its notes are in tune throughout.
namespace
{
constexpr int blockSize = 256;

struct UnusableRate
{
    const char* name;
    double rate;
};

void PrintTo (const UnusableRate& unusable, std::ostream* os) { *os << unusable.name; }

class Vst3UnusableSampleRate : public Vst3Host,
                               public ::testing::WithParamInterface<UnusableRate>
{
protected:
    // A4 (note 69, 440 Hz in the default tuning, one sine carrier at 0.2 of
    // full scale) held for 50 blocks, then released for 10; the left channel.
    std::vector<float> playA4()
    {
        std::vector<float> left;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < 60; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
            if (b == 50)
                midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
            buffer.clear();
            instance->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    nonFinite += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return left;
    }

    // As a host re-prepares: processing stopped, then set up with the new rate.
    void prepare (double rate)
    {
        instance->releaseResources();
        instance->prepareToPlay (rate, blockSize);
    }

    void expectA4At (double sampleRate)
    {
        nonFinite = 0;
        const auto left = playA4();
        EXPECT_EQ (nonFinite, 0);
        const size_t from = 2 * blockSize, to = 40 * blockSize;
        EXPECT_NEAR (juce::FloatVectorOperations::findMinAndMax (left.data() + from, (int) (to - from)).getEnd(), 0.2f, 0.002f);
        EXPECT_NEAR (toneFrequency (left.data() + from, to - from, sampleRate), 440.0, 440.0 * 1e-4) << "at " << sampleRate << " Hz";
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    int nonFinite = 0;
};

TEST_P (Vst3UnusableSampleRate, IsIgnoredAndTheNextGoodRateTunesTheNotes)
{
    const double unusable = GetParam().rate;
    instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // First the rate it had: 44100 Hz, its own and the one the host created it with.
    prepare (unusable);
    expectA4At (44100.0);

    prepare (96000.0);
    prepare (unusable);
    expectA4At (96000.0);

    prepare (48000.0);
    expectA4At (48000.0);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Rates, Vst3UnusableSampleRate,
                          ::testing::Values (UnusableRate { "Zero", 0.0 }, UnusableRate { "Negative", -48000.0 },
                                             UnusableRate { "NaN", std::numeric_limits<double>::quiet_NaN() },
                                             UnusableRate { "Infinity", std::numeric_limits<double>::infinity() }),
                          [] (const auto& rate) { return std::string (rate.param.name); });
} // namespace
