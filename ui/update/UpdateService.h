#pragma once

#include <juce_core/juce_core.h>

// Quorlane's update service: where the current version text and the update
// archives are found.
namespace quor::UpdateService
{
// The build setting KELVRA_UPDATE_SERVICE_URL, scheme and host without a final '/';
// empty when the build names no service, and then no check is made.
juce::String defaultAddress();

// "/plugin-info/" + the product's own name + ".txt"
juce::URL versionUrl (const juce::String& service);

// "/plugin-files/a/" + productName + "-" + platformName() + ".zip"
juce::URL downloadUrl (const juce::String& service, const juce::String& productName);

// The platform's name in the archive names: "Windows", "macOS" or "Linux".
juce::String platformName();
} // namespace quor::UpdateService
