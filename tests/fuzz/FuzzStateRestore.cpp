// A host's state block, as the processor receives it from its wrapper.

#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > FuzzSupport::maxInputSize)
        return -1;

    static FuzzSupport::ReusedProcessor processor;
    static const bool cleanStateIsSound = FuzzSupport::parametersAreSound (*processor) && processor.survivesARoundTrip()
                                          && processor.rendersSoundly();
    KELVRA_FUZZ_CHECK (cleanStateIsSound, "the clean state does not survive a round trip or sounds wrong");
    processor.reset();

    processor->setStateInformation (data, static_cast<int> (size));

    // A refused block leaves the clean state, whose round trip and sound are checked above.
    if (processor->stateReplaced.load())
    {
        KELVRA_FUZZ_CHECK (FuzzSupport::parametersAreSound (*processor), "a parameter left its range");
        KELVRA_FUZZ_CHECK (processor.survivesARoundTrip(), "saving and restoring lost something");
        KELVRA_FUZZ_CHECK (processor.rendersSoundly(), "the output is not finite or not bounded");
    }
    else
    {
        KELVRA_FUZZ_CHECK (FuzzSupport::sameState (processor.cleanState(), FuzzSupport::state (*processor)),
                           "a refused block changed the state");
    }
    return 0;
}
