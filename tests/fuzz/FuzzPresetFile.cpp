// A preset file opened through the preset manager.

#include "tests/fuzz/FuzzSupport.h"

namespace
{
// What the processor holds saves as a preset and, brought back to the clean state
// first (as the load before), loads again unchanged.
bool savesAndLoadsAgain (FuzzSupport::ReusedProcessor& processor, const juce::File& copy)
{
    auto& presets = processor->presetManager;
    if (! presets.savePreset (copy))
    {
        std::fprintf (stderr, "the preset could not be saved\n");
        return false;
    }
    const auto saved = FuzzSupport::content (*processor);

    processor.reset();
    if (! presets.loadPresetFromFile (copy))
    {
        std::fprintf (stderr, "a saved preset was refused\n");
        return false;
    }
    return FuzzSupport::sameState (saved, FuzzSupport::content (*processor));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > FuzzSupport::maxInputSize)
        return -1;

    static const auto folder = FuzzSupport::scratchFolder ("kelvra-fuzz-presets");
    const auto file = folder.getChildFile ("Fuzzed.kvprst");
    const auto copy = folder.getChildFile ("Saved.kvprst");
    {
        // Written in place: replacing the file through a temporary one costs more.
        juce::FileOutputStream out (file);
        KELVRA_FUZZ_CHECK (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.write (data, size),
                           "the preset file could not be written");
    }

    static FuzzSupport::ReusedProcessor processor;
    static const bool cleanStateIsSound = FuzzSupport::parametersAreSound (*processor) && savesAndLoadsAgain (processor, copy)
                                          && processor.rendersSoundly();
    KELVRA_FUZZ_CHECK (cleanStateIsSound, "the clean state saved as a preset loads differently or sounds wrong");
    processor.reset();
    auto& presets = processor->presetManager;

    presets.loadPresetFromFile (file);

    // A refused preset leaves the clean state, whose saving, loading and sound are checked above.
    if (processor->stateReplaced.load())
    {
        KELVRA_FUZZ_CHECK (presets.getCurrentPreset() == "Fuzzed", "a loaded preset lost its name");
        KELVRA_FUZZ_CHECK (! presets.isDirty(), "a loaded preset is dirty");
        KELVRA_FUZZ_CHECK (FuzzSupport::parametersAreSound (*processor), "a parameter left its range");
        KELVRA_FUZZ_CHECK (savesAndLoadsAgain (processor, copy), "a saved preset loads differently");
        KELVRA_FUZZ_CHECK (processor.rendersSoundly(), "the output is not finite or not bounded");
    }
    else
    {
        KELVRA_FUZZ_CHECK (FuzzSupport::sameState (processor.cleanState(), FuzzSupport::state (*processor)),
                           "a refused preset changed the state");
        KELVRA_FUZZ_CHECK (presets.getCurrentPreset() == "Initial_Preset", "a refused preset changed the name");
    }
    return 0;
}
