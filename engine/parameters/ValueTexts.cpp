#include "engine/parameters/ValueTexts.h"

#include <cfenv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace ValueTexts
{
juce::String fixed (float value, int decimals)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed << std::setprecision (decimals) << static_cast<double> (value);
    return juce::String (stream.str());
}

float roundHalfEven (float value)
{
    // nearbyint follows the current rounding mode; the default is to nearest, ties to even.
    const auto previous = std::fegetround();
    std::fesetround (FE_TONEAREST);
    const auto rounded = std::nearbyint (value);
    std::fesetround (previous);
    return rounded;
}

static juce::String roundedInteger (float value)
{
    const auto rounded = roundHalfEven (value);

    // Beyond the integers a long long holds (and for NaN) the conversion is undefined.
    if (! (std::abs (rounded) < 9.0e18f))
        return fixed (rounded, 0);

    return juce::String (static_cast<long long> (rounded == 0.0f ? 0.0f : rounded));
}

juce::String ratioToText (float value, int) { return fixed (value, 2); }
juce::String centsToText (float value, int) { return fixed (value, 1) + " ct"; }
juce::String decibelsToText (float value, int) { return fixed (value, 1) + " dB"; }

juce::String percentToText (float value, int)
{
    return roundedInteger (value * 100.0f) + "%";
}

juce::String timeToText (float value, int)
{
    if (value < 1.0f)
        return roundedInteger (value * 1000.0f) + "ms";
    return fixed (value, 2) + "s";
}

// The text's leading number, kept finite: JUCE reads "nan" and "inf" as numbers,
// and a NaN would pass the parameter's range limits unchanged.
static float leadingNumber (const juce::String& text)
{
    const auto number = text.getFloatValue();
    if (std::isnan (number))
        return 0.0f;
    return std::isinf (number) ? std::copysign (std::numeric_limits<float>::max(), number) : number;
}

float textToNumber (const juce::String& text) { return leadingNumber (text); }

float textToPercent (const juce::String& text) { return leadingNumber (text) / 100.0f; }

float textToTime (const juce::String& text)
{
    const auto number = leadingNumber (text);
    return text.trimEnd().endsWithIgnoreCase ("ms") ? number / 1000.0f : number;
}

Family family (Kind kind)
{
    switch (kind)
    {
        case Kind::ratio: return { ratioToText, textToNumber };
        case Kind::cents: return { centsToText, textToNumber };
        case Kind::decibels: return { decibelsToText, textToNumber };
        case Kind::percent: return { percentToText, textToPercent };
        case Kind::time: return { timeToText, textToTime };
    }
    return { ratioToText, textToNumber };
}
} // namespace ValueTexts
