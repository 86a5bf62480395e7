// A preset file opened through the preset manager.

#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > FuzzSupport::maxInputSize)
        return -1;

    static const auto folder = juce::File::createTempFile ("kelvra-fuzz-presets");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Fuzzed.kvprst");
    KELVRA_FUZZ_CHECK (file.replaceWithData (data, size), "the preset file could not be written");

    KelvraAudioProcessor processor;
    const auto before = FuzzSupport::stateText (processor);

    processor.presetManager.loadPresetFromFile (file);

    if (processor.stateReplaced.load())
    {
        KELVRA_FUZZ_CHECK (processor.presetManager.getCurrentPreset() == "Fuzzed", "a loaded preset lost its name");
        KELVRA_FUZZ_CHECK (! processor.presetManager.isDirty(), "a loaded preset is dirty");
    }
    else
    {
        KELVRA_FUZZ_CHECK (FuzzSupport::stateText (processor) == before, "a refused preset changed the state");
        KELVRA_FUZZ_CHECK (processor.presetManager.getCurrentPreset() == "Initial_Preset", "a refused preset changed the name");
    }

    KELVRA_FUZZ_CHECK (FuzzSupport::parametersAreSound (processor), "a parameter left its range");

    // What was loaded saves and loads again unchanged.
    const auto copy = folder.getChildFile ("Saved.kvprst");
    processor.presetManager.savePreset (copy);
    KelvraAudioProcessor reloaded;
    reloaded.presetManager.loadPresetFromFile (copy);
    KELVRA_FUZZ_CHECK (FuzzSupport::sameText (FuzzSupport::contentText (processor), FuzzSupport::contentText (reloaded)),
                       "a saved preset loads differently");

    KELVRA_FUZZ_CHECK (FuzzSupport::rendersSoundly (processor), "the output is not finite or not bounded");
    return 0;
}
