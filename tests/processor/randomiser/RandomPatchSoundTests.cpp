// Random patches auditioned on the real engine: a note at C4 and velocity 100,
// held for 3 s (the slowest attack is 2.55 s) and released.

#include "tools/preset_designer/PresetRenderer.h"
#include "tests/processor/randomiser/PatchReading.h"
#include "processor/PatchRandomiser.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Each random patch for seeds 1 to 100 must render finite audio with a peak between 0.03 and 0.99.
// The lowest and highest peaks are also recorded as test properties and printed, so a shift in
// loudness shows even when every seed passes.
TEST (RandomPatchSound, EveryPatchIsAudibleAndUnclipped)
{
    KelvraAudioProcessor processor;
    // The two start inverted, at 1 and 0, so the first measured peak replaces both.
    float quietest = 1.0f, loudest = 0.0f;

    for (int seed = 1; seed <= 100; ++seed)
    {
        PatchRandomiser::RandomDraws draws (spreadSeed (seed));
        PatchRandomiser::randomisePatch (processor, draws);
        // C4 is MIDI note 60. The velocity and timings follow the file's opening comment.
        const auto measured = PresetRenderer::measure (PresetRenderer::render (processor, { 60 }, 100, 3.0, 3.5));

        EXPECT_TRUE (measured.finite) << "seed " << seed;
        EXPECT_GT (measured.peak, 0.03f) << "seed " << seed;
        EXPECT_LE (measured.peak, 0.99f) << "seed " << seed;
        quietest = std::min (quietest, measured.peak);
        loudest = std::max (loudest, measured.peak);
    }
    RecordProperty ("quietest", std::to_string (quietest));
    RecordProperty ("loudest", std::to_string (loudest));
    std::cout << "peaks from " << quietest << " to " << loudest << "\n";
}

// The audio thread's next block after the dice was pressed, taken at the first
// write: the voices are reset, so the sounding note does not play on into the
// half-written patch.
struct BlockAtTheFirstWrite : juce::AudioProcessorListener
{
    explicit BlockAtTheFirstWrite (KelvraAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~BlockAtTheFirstWrite() override { processor.removeListener (this); }

    // Only the first parameter write renders a block. Later writes in the same randomisation leave
    // the recorded peak as it was.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (! peak.has_value())
            peak = renderBlock (processor);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Renders one 512-sample stereo block from a cleared buffer with the given MIDI and returns
    // its largest absolute sample over both channels. The MIDI is copied because processBlock
    // takes a non-const buffer.
    static float renderBlock (KelvraAudioProcessor& processor, const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        auto events = midi;
        processor.processBlock (buffer, events);
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }

    KelvraAudioProcessor& processor;
    std::optional<float> peak;
};

// With a note sounding, the block the audio thread renders at the randomiser's first parameter
// write must be exactly silent.
TEST (RandomPatchSound, ABlockDuringTheWritesSilencesTheSoundingNote)
{
    KelvraAudioProcessor processor;
    // Two outputs at 48 kHz with 512-sample blocks match the buffers that renderBlock makes.
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    BlockAtTheFirstWrite::renderBlock (processor, noteOn);
    float sounding = 0.0f;
    // Ten more blocks (5120 samples, about 107 ms at 48 kHz) let the note's level rise before it
    // is checked.
    for (int i = 0; i < 10; ++i)
        sounding = BlockAtTheFirstWrite::renderBlock (processor);
    ASSERT_GT (sounding, 0.01f) << "the note sounds before the dice";

    // The listener is attached only after the note is playing, so only the randomiser's writes
    // reach it.
    BlockAtTheFirstWrite audio (processor);
    PatchRandomiser::RandomDraws draws (spreadSeed (1));
    PatchRandomiser::randomisePatch (processor, draws);

    ASSERT_TRUE (audio.peak.has_value());
    EXPECT_EQ (*audio.peak, 0.0f);
    processor.releaseResources();
}
} // namespace
