#pragma once

#include <juce_core/juce_core.h>

// The preset categories and the table that gives each factory preset its category.
namespace PresetCategories
{
// The category that stands for no filter: every preset.
inline const juce::String all { "All" };

// "All" followed by the eight categories, in browsing order.
juce::StringArray list();

// The category of a factory list name (exact, case-sensitive), "FX" for a name the
// table does not hold.
juce::String categoryFor (const juce::String& listName);
} // namespace PresetCategories
