// The value texts of the 83 parameters, both ways: any text a person or a host types
// in, and any normalised value a host asks a text for.

#include "engine/parameters/ValueTexts.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static KelvraAudioProcessor processor;

    const auto text = juce::String::createStringFromData (data, static_cast<int> (size));
    float raw = 0.0f;
    std::memcpy (&raw, data, std::min (size, sizeof (raw)));

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValueForText (text);
        KELVRA_FUZZ_CHECK (value >= 0.0f && value <= 1.0f, "a parsed text left the normalised range");

        const auto shown = parameter->getText (value, 100);
        const auto again = parameter->getValueForText (shown);
        KELVRA_FUZZ_CHECK (again >= 0.0f && again <= 1.0f, "a shown text parses outside the range");

        // Hosts may ask for the text of any value, also one outside 0..1 (JUCE's choice
        // parameters turn a NaN into an index unchecked, so that stays JUCE's).
        if (std::isfinite (raw))
            (void) parameter->getText (raw, 100);
    }

    for (const auto kind : ValueTexts::kinds)
    {
        const auto family = ValueTexts::family (kind);
        KELVRA_FUZZ_CHECK (family.toText (raw, 100).isNotEmpty(), "a value gave no text");
        (void) family.fromText (text);
    }
    return 0;
}
