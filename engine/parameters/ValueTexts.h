#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The five value-text families of the float parameters, in both directions.
namespace ValueTexts
{
// Fixed notation with the given number of decimals in the classic locale.
juce::String fixed (float value, int decimals);

// Round to the nearest integer, exact halves to the even neighbour.
float roundHalfEven (float value);

juce::String ratioToText (float value, int maxLength);
juce::String centsToText (float value, int maxLength);
juce::String decibelsToText (float value, int maxLength);
juce::String percentToText (float value, int maxLength);
juce::String timeToText (float value, int maxLength);

float textToNumber (const juce::String& text);
float textToPercent (const juce::String& text);
float textToTime (const juce::String& text);

struct Family
{
    std::function<juce::String (float, int)> toText;
    std::function<float (const juce::String&)> fromText;
};

enum class Kind
{
    ratio,
    cents,
    decibels,
    percent,
    time
};

inline constexpr Kind kinds[] { Kind::ratio, Kind::cents, Kind::decibels, Kind::percent, Kind::time };

// The texts of a kind of float parameter, both ways.
Family family (Kind kind);
} // namespace ValueTexts
