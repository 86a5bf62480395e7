// A host's state block, as the processor receives it from its wrapper.

#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > FuzzSupport::maxInputSize)
        return -1;

    KelvraAudioProcessor processor;
    const auto before = FuzzSupport::stateText (processor);

    processor.setStateInformation (data, static_cast<int> (size));

    if (! processor.stateReplaced.load())
        KELVRA_FUZZ_CHECK (FuzzSupport::stateText (processor) == before, "a refused block changed the state");

    KELVRA_FUZZ_CHECK (FuzzSupport::parametersAreSound (processor), "a parameter left its range");
    KELVRA_FUZZ_CHECK (FuzzSupport::survivesARoundTrip (processor), "saving and restoring lost something");
    KELVRA_FUZZ_CHECK (FuzzSupport::rendersSoundly (processor), "the output is not finite or not bounded");
    return 0;
}
