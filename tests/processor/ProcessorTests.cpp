/*
 * Checks the processor's fixed answers to a host, the output bus layouts it accepts, and that it
 * caches the value tree's own raw pointer for each parameter. It also covers the sample rate
 * stored by prepareToPlay, independence between instances, where the properties file lives and how
 * it is stored, and editor creation. Each test builds its own processor, and the probe reads the
 * private members.
 */
#include "processor/KelvraAudioProcessor.h"
#include "engine/parameters/ParameterIds.h"
#include "tests/processor/ProcessorProbe.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

TEST (Processor, FixedAnswers)
{
    KelvraAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Kelvra");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Program calls have no effect: program stays 0 and every name stays empty, including for
    // indices -1 and 99.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (int index : { -1, 0, 1, 99 })
        EXPECT_EQ (processor.getProgramName (index), juce::String());
}

TEST (Processor, DefaultBusIsOneStereoOutput)
{
    KelvraAudioProcessor processor;
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

TEST (Processor, BusLayouts)
{
    KelvraAudioProcessor processor;
    const auto layout = [] (std::vector<Set> inputs, std::vector<Set> outputs) {
        juce::AudioProcessor::BusesLayout l;
        for (auto& s : inputs) l.inputBuses.add (s);
        for (auto& s : outputs) l.outputBuses.add (s);
        return l;
    };

    // A mono or stereo output is accepted whatever the inputs are, e.g. mono with a 5.1 input;
    // 5.1, quadraphonic, a disabled output and no output bus are all rejected.
    const struct { const char* what; juce::AudioProcessor::BusesLayout layout; bool supported; } cases[] = {
        { "mono", layout ({}, { Set::mono() }), true },
        { "stereo", layout ({}, { Set::stereo() }), true },
        { "stereo with stereo input", layout ({ Set::stereo() }, { Set::stereo() }), true },
        { "mono with 5.1 input", layout ({ Set::create5point1() }, { Set::mono() }), true },
        { "5.1", layout ({}, { Set::create5point1() }), false },
        { "disabled output", layout ({}, { Set::disabled() }), false },
        { "no output bus", layout ({ Set::stereo() }, {}), false },
        { "quadraphonic", layout ({}, { Set::quadraphonic() }), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.supported) << c.what;

    // After switching to a mono layout, the processor reports one output channel.
    EXPECT_TRUE (processor.setBusesLayout (layout ({}, { Set::mono() })));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST (Processor, CachesARawPointerForEveryParameter)
{
    KelvraAudioProcessor processor;
    KelvraAudioProcessorProbe probe (processor);
    // Before prepareToPlay, the stored sample rate is 44100.
    EXPECT_EQ (probe.sampleRate(), 44100.0f);
    EXPECT_FALSE (processor.stateReplaced.load());

    // 59 operator pointers, 15 mod pointers and 9 global pointers add up to 83, the count in the
    // layout test.
    int found = 0;
    for (int op = 1; op <= 6; ++op)
        for (int field = 0; field < 10; ++field)
        {
            auto* pointer = probe.operatorParam (op, field);
            // Operator 6 has no vel parameter, so its pointer must be null. Every other field must
            // be the value tree's own pointer, not a copy.
            if (op == 6 && field == ParameterIds::vel)
            {
                EXPECT_EQ (pointer, nullptr);
                continue;
            }
            ASSERT_NE (pointer, nullptr) << op << " " << field;
            EXPECT_EQ (pointer, processor.valueTreeState.getRawParameterValue (ParameterIds::op (op, (ParameterIds::OperatorField) field)));
            ++found;
        }

    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
        {
            auto* pointer = probe.modParam (i, j);
            // Only the 15 pairs with j < i have parameters.
            if (j < i)
            {
                EXPECT_EQ (pointer, processor.valueTreeState.getRawParameterValue (ParameterIds::mod (i, j)));
                found += pointer != nullptr ? 1 : 0;
            }
            else
                EXPECT_EQ (pointer, nullptr) << i << " " << j;
        }

    // Listed in Global enum order, the order in which globalParams returns the pointers.
    const char* globals[] = { "mode", "glide", "drift", "chorus_type", "chorus_mix", "reverb_mix", "reverb_size", "master_out", "op_6_feedback" };
    const auto pointers = probe.globalParams();
    for (size_t k = 0; k < pointers.size(); ++k)
    {
        EXPECT_EQ (pointers[k], processor.valueTreeState.getRawParameterValue (globals[k])) << globals[k];
        found += pointers[k] != nullptr ? 1 : 0;
    }
    EXPECT_EQ (found, 83);
}

TEST (Processor, PrepareStoresTheSampleRate)
{
    KelvraAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (KelvraAudioProcessorProbe (processor).sampleRate(), 48000.0f);
}

TEST (Processor, InstancesAreIndependent)
{
    KelvraAudioProcessor first, second;
    // Changing the first instance leaves the second at its default of 1.0.
    first.valueTreeState.getParameter ("op_2_ratio")->setValueNotifyingHost (0.75f);
    first.stateReplaced = true;
    EXPECT_FLOAT_EQ (second.valueTreeState.getRawParameterValue ("op_2_ratio")->load(), 1.0f);
    EXPECT_FALSE (second.stateReplaced.load());
}

// The test main points the user's configuration folder at a fresh temporary folder.
TEST (PropertiesFile, LivesUnderTheApplicationDataFolder)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    // The path is the application data folder, then Quorlane, then the name passed in, then
    // Properties.bin; the "Other" check shows that the name becomes the last folder.
    const auto expected = appData.getChildFile ("Quorlane").getChildFile ("Kelvra").getChildFile ("Properties.bin");
    EXPECT_EQ (getSettingsFilePath ("Kelvra"), expected);
    EXPECT_EQ (getSettingsFilePath ("Other").getParentDirectory().getFileName(), "Other");

    // The file is deleted first, so its existence afterwards reflects only what the processors
    // below write.
    expected.deleteFile();
    {
        KelvraAudioProcessor processor;
        EXPECT_EQ (processor.propertiesFile.getFile(), expected);
    }
    // Building and destroying a processor without setting any value leaves no file behind.
    EXPECT_FALSE (expected.exists()) << "nothing is written while no property changes";

    {
        KelvraAudioProcessor processor;
        processor.propertiesFile.setValue ("WindowWidth", 1200);
    }
    // Once a value is set, the file exists after the processor is destroyed.
    ASSERT_TRUE (expected.existsAsFile());

    KelvraAudioProcessor reopened;
    EXPECT_EQ (reopened.propertiesFile.getIntValue ("WindowWidth"), 1200);
    EXPECT_TRUE (expected.loadFileAsString().isNotEmpty());
    // The file is not empty, yet the key name does not appear in its text.
    EXPECT_FALSE (expected.loadFileAsString().contains ("WindowWidth")) << "stored compressed, not as text";
    expected.deleteFile();
}

TEST (Processor, CreatesAnEditor)
{
    KelvraAudioProcessor processor;
    // The unique_ptr owns the editor. editorBeingDeleted runs while the editor is still alive,
    // before the pointer deletes it at the end of the test.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, &processor);
    processor.editorBeingDeleted (editor.get());
}
} // namespace
