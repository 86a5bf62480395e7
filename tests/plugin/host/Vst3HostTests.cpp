/*
 * Loads the built plug-in through JUCE's VST3 hosting and checks it as a host sees it: the
 * description's fields, the 83 parameters in order with their default texts, a state saved in one
 * instance and restored in another, and a note rendered block by block. Each test takes fresh
 * instances from the fixture's createInstance, so nothing carries between tests. The expected
 * names are built from rules, and the index numbers in the defaults and edits tables depend on the
 * order those rules produce.
 */
#include "tests/plugin/host/Vst3HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The plug-in's own parameter names in host order, built from the naming rules.
juce::StringArray expectedParameterNames()
{
    juce::StringArray names;
    // Ten names per operator, but operator 6 has no "Vel": 5 × 10 + 9 = 59 names at indexes 0 to
    // 58, so "Shape 6" lands at 58.
    for (int op = 1; op <= 6; ++op)
        for (const char* word : { "Ratio", "Fine", "Gain", "Vel", "Level", "Attack", "Decay", "Sustain", "Release", "Shape" })
            if (! (op == 6 && juce::String (word) == "Vel"))
                names.add (juce::String (word) + " " + juce::String (op));
    // Each pair with i above j appears once: 1 + 2 + 3 + 4 + 5 = 15 names at indexes 59 ("Mod
    // 2->1") to 73 ("Mod 6->5").
    for (int i = 2; i <= 6; ++i)
        for (int j = 1; j < i; ++j)
            names.add ("Mod " + juce::String (i) + "->" + juce::String (j));
    // The globals take indexes 74 to 82, so 74 is Mode, 80 Rev Size and 82 Op 6 Feedback, as the
    // defaults and edits tables assume.
    names.addArray ({ "Mode", "Glide", "Drift", "Chorus Type", "Chorus Mix", "Rev Wet", "Rev Size", "Master Out", "Op 6 Feedback" });
    return names;
}

TEST_F (Vst3Host, DescribesOneInstrument)
{
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Kelvra");
    EXPECT_EQ (d.manufacturerName, "Quorlane");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_EQ (d.pluginFormatName, "VST3");
}

TEST_F (Vst3Host, ShowsTheParametersInOrderWithTheirDefaultTexts)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Kelvra");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    const auto expected = expectedParameterNames();
    // Checks the builder first, so a slip in the naming rules fails here rather than as 83
    // separate mismatches.
    ASSERT_EQ (expected.size(), 83);
    const auto& params = instance->getParameters();
    // At least 83, not exactly, because the wrapper appends its own parameters after the
    // plug-in's.
    ASSERT_GE (params.size(), 83);

    for (int i = 0; i < 83; ++i)
        EXPECT_EQ (params[i]->getName (100), expected[i]) << "index " << i;

    // What follows belongs to the wrapper (bypass, MIDI controller proxies), not to the plug-in.
    for (int i = 83; i < params.size(); ++i)
        EXPECT_FALSE (expected.contains (params[i]->getName (100))) << "index " << i;

    // The text of the current normalised value, at most 100 characters, which is what a host would
    // display.
    const auto textAt = [&params] (int index) { return params[index]->getText (params[index]->getValue(), 100); };
    const struct { int index; const char* text; } defaults[] = {
        { 0, "1.00" }, { 1, "0.0 ct" }, { 2, "0.0 dB" }, { 3, "100%" }, { 4, "100%" }, { 5, "5ms" },
        { 6, "300ms" }, { 7, "100%" }, { 8, "10ms" }, { 9, "Sine" }, { 14, "0%" }, { 58, "Sine" },
        { 59, "0%" }, { 74, "Poly" }, { 75, "0ms" }, { 77, "I" }, { 80, "2.50s" }, { 81, "0.0 dB" }, { 82, "0%" },
    };
    for (const auto& d : defaults)
        EXPECT_EQ (textAt (d.index), d.text) << expected[d.index];
}

TEST_F (Vst3Host, StateSavedInOneInstanceRestoresInAnother)
{
    auto first = createInstance();
    auto second = createInstance();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const auto& a = first->getParameters();
    const struct { int index; float value; } edits[] = { { 0, 0.25f }, { 9, 0.75f }, { 60, 0.5f }, { 74, 1.0f }, { 80, 0.9f }, { 82, 0.33f } };
    for (const auto& e : edits)
        a[e.index]->setValueNotifyingHost (e.value);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 9u);
    // The state JUCE's hosting returns is its binary XML form, which opens with the four-byte
    // "VC2!" tag of copyXmlToBinary.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (state.getData()), 4), "VC2!");

    second->setStateInformation (state.getData(), (int) state.getSize());

    const auto& b = second->getParameters();
    // The plug-in snaps values to each parameter's step, so compare what the host shows.
    for (int i = 0; i < 83; ++i)
    {
        EXPECT_EQ (b[i]->getText (b[i]->getValue(), 100), a[i]->getText (a[i]->getValue(), 100)) << a[i]->getName (100);
        EXPECT_NEAR (b[i]->getValue(), a[i]->getValue(), 1e-3f) << a[i]->getName (100);
    }
    // Shows the restore changed something, because Ratio 1 no longer shows its default "1.00".
    EXPECT_NE (b[0]->getText (b[0]->getValue(), 100), "1.00");
    EXPECT_EQ (b[74]->getText (b[74]->getValue(), 100), "Mono");
}

TEST_F (Vst3Host, RendersANoteThroughTheHost)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // No inputs and two outputs, matching the 0-in and 2-out description checked above.
    instance->setPlayConfigDetails (0, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    float peakBefore = 0.0f, peakHeld = 0.0f, peakAfterRelease = 0.0f;

    // 60 blocks of 256 samples at 48 kHz are 320 ms. The note starts at sample 10 of block 2 and
    // ends at block 20. Blocks 20 to 30 are measured by no peak, which leaves room for the
    // release.
    for (int block = 0; block < 60; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 2) midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 10);
        if (block == 20) midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

        const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());
        if (block < 2)
            peakBefore = std::max (peakBefore, peak);
        else if (block < 20)
            peakHeld = std::max (peakHeld, peak);
        else if (block > 30)
            peakAfterRelease = std::max (peakAfterRelease, peak);
        EXPECT_EQ (buffer.getMagnitude (0, 0, 256), buffer.getMagnitude (1, 0, 256)) << "the dry voice is the same on both channels";
    }

    EXPECT_EQ (peakBefore, 0.0f);
    EXPECT_NEAR (peakHeld, 0.2f, 0.01f) << "the initial patch is a sine carrier at 0.2 of full scale";
    EXPECT_EQ (peakAfterRelease, 0.0f) << "a 10 ms release has ended";
    instance->releaseResources();
}
} // namespace
