// Every factory preset auditioned on the real engine: a C major chord at C4 (and a
// single C2 for basses) at velocity 100, held for 2 s and then released.

#include "tools/preset_designer/PresetRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Builds a throwaway processor only to list its presets; a null filter keeps them all. The suites
// below call this while tests are being registered, so it runs before any test.
std::vector<juce::String> factoryPresets (std::function<bool (const juce::String&)> include = nullptr)
{
    KelvraAudioProcessor processor;
    std::vector<juce::String> result;
    for (const auto& preset : processor.presetManager.getAllPresets())
        if (include == nullptr || include (preset))
            result.push_back (preset);
    return result;
}

// Only these two categories are expected to fall silent while a note is still held.
bool decays (const juce::String& listName)
{
    const auto category = KelvraAudioProcessor::categoryForPreset (listName);
    return category == "Percussion" || category == "Pluck";
}

// Preset list names serve unchanged as test names, so each must consist only of the letters,
// digits and underscores Google Test accepts.
std::string testName (const ::testing::TestParamInfo<juce::String>& info)
{
    return info.param.toStdString();
}

class FactorySound : public ::testing::TestWithParam<juce::String>
{
protected:
    // An ASSERT in SetUp ends the test, so no sound check runs on a preset that failed to load.
    void SetUp() override
    {
        processor.presetManager.loadPreset (GetParam());
        ASSERT_EQ (processor.presetManager.getCurrentPreset(), GetParam());
    }

    // Renders at velocity 100 with a 2 s hold, then requires finite samples and a peak above 0.03
    // and no higher than 0.99: audible but short of clipping.
    void expectPlayable (const std::vector<int>& notes, const char* what)
    {
        const auto audio = PresetRenderer::render (processor, notes, 100, 2.0, 4.0);
        const auto measured = PresetRenderer::measure (audio);
        EXPECT_TRUE (measured.finite) << what;
        EXPECT_LE (measured.peak, 0.99f) << what;
        EXPECT_GT (measured.peak, 0.03f) << what;
    }

    KelvraAudioProcessor processor;
};

TEST_P (FactorySound, ChordIsPlayableWithoutClipping)
{
    expectPlayable (PresetRenderer::chordC4, "C major chord at C4");
}

using FactoryBass = FactorySound;

TEST_P (FactoryBass, LowNoteIsPlayableWithoutClipping)
{
    expectPlayable (PresetRenderer::noteC2, "C2");
}

using FactoryDecayingSound = FactorySound;

TEST_P (FactoryDecayingSound, DiesAwayWhileHeld)
{

    // Held for the whole 3.5 s; from is the sample index at 3.0 s, so the check covers only the
    // last half second.
    const auto audio = PresetRenderer::render (processor, PresetRenderer::chordC4, 100, 3.5, 3.5);
    const auto peak = PresetRenderer::measure (audio).peak;
    const auto from = static_cast<int> (3.0 * PresetRenderer::sampleRate);

    float after = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        after = std::max (after, audio.getMagnitude (channel, from, audio.getNumSamples() - from));
    // 0.001 of the peak is -60 dB: the last half second must sit at least that far below the
    // loudest point.
    EXPECT_LT (after, peak * 0.001f) << "still at " << juce::Decibels::gainToDecibels (after / peak) << " dB after 3 s";
}

INSTANTIATE_TEST_SUITE_P (AllFactoryPresets, FactorySound, ::testing::ValuesIn (factoryPresets()), testName);
INSTANTIATE_TEST_SUITE_P (Basses, FactoryBass, ::testing::ValuesIn (factoryPresets (PresetRenderer::isBass)), testName);
INSTANTIATE_TEST_SUITE_P (PercussionAndPlucks, FactoryDecayingSound, ::testing::ValuesIn (factoryPresets (decays)), testName);

TEST (FactorySoundSet, AuditionGroups)
{
    // 102 presets, of which 13 are basses and 16 are percussion or plucks.
    EXPECT_EQ (factoryPresets().size(), 102u);
    EXPECT_EQ (factoryPresets (PresetRenderer::isBass).size(), 13u);
    EXPECT_EQ (factoryPresets (decays).size(), 16u);
}

// Renders every preset in turn on one processor, then compares every pair: 102 presets give 5151
// pairs, each needing a largest sample difference above 0.001.
TEST (FactorySoundSet, NoTwoPresetsSoundTheSame)
{
    KelvraAudioProcessor processor;
    const auto presets = processor.presetManager.getAllPresets();

    std::vector<juce::AudioBuffer<float>> renders;
    for (const auto& preset : presets)
    {
        processor.presetManager.loadPreset (preset);
        renders.push_back (PresetRenderer::render (processor, PresetRenderer::chordC4, 100, 0.5, 1.0));
    }

    for (size_t a = 0; a < renders.size(); ++a)
        for (size_t b = a + 1; b < renders.size(); ++b)
        {
            float difference = 0.0f;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < renders[a].getNumSamples(); ++i)
                    difference = std::max (difference, std::abs (renders[a].getSample (channel, i) - renders[b].getSample (channel, i)));
            EXPECT_GT (difference, 1.0e-3f) << presets[(int) a] << " and " << presets[(int) b] << " sound the same";
        }
}
// The designer levels presets from these renders: noise and drift must come out
// the same on every run of it.
TEST (FactoryRender, RepeatsExactly)
{
    // Renders each preset on two fresh processors and counts the samples that differ in any way;
    // the peak check first rules out comparing two silent renders.
    for (const char* preset : { "Organic_White_Noise", "Alien_Wind" })
    {
        const auto renderOnAFreshProcessor = [preset]
        {
            KelvraAudioProcessor processor;
            processor.presetManager.loadPreset (preset);
            return PresetRenderer::render (processor, PresetRenderer::chordC4, 100, 0.5, 1.0);
        };
        const auto once = renderOnAFreshProcessor();
        const auto again = renderOnAFreshProcessor();
        ASSERT_GT (PresetRenderer::measure (once).peak, 0.01f) << preset;

        int differing = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < once.getNumSamples(); ++i)
                differing += once.getSample (c, i) != again.getSample (c, i) ? 1 : 0;
        EXPECT_EQ (differing, 0) << preset;
    }
}
} // namespace
