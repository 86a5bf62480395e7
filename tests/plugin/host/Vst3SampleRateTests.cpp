#include "tests/common/HeldA4.h"
#include "tests/plugin/host/Vst3HostFixture.h"

#include <gtest/gtest.h>

// A host that prepares with a rate that is no rate, then with a good one: the
// plug-in keeps the rate it had, and its notes are in tune throughout.
namespace
{
class Vst3UnusableSampleRate : public Vst3Host,
                               public ::testing::WithParamInterface<HeldA4::UnusableRate>
{
protected:
    // As a host re-prepares: processing stopped, then set up with the new rate.
    void prepare (double rate)
    {
        instance->releaseResources();
        instance->prepareToPlay (rate, HeldA4::blockSize);
    }

    void expectA4At (double sampleRate) { HeldA4::expectInTuneAt (HeldA4::play (*instance), sampleRate); }

    std::unique_ptr<juce::AudioPluginInstance> instance;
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

INSTANTIATE_TEST_SUITE_P (Rates, Vst3UnusableSampleRate, HeldA4::unusableRates, HeldA4::rateName);
} // namespace
