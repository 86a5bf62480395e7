/*
 * Builds the update service's addresses by joining a base address to fixed paths; the build must
 * define the service address, and the platform name is fixed at compile time.
 */
#include "ui/update/UpdateService.h"

#ifndef KELVRA_UPDATE_SERVICE_URL
 #error "KELVRA_UPDATE_SERVICE_URL is set by the build"
#endif

namespace quor::UpdateService
{
namespace
{
juce::URL at (const juce::String& service, const juce::String& path)
{
    return juce::URL (service.trimCharactersAtEnd ("/") + path);
}
} // namespace

juce::String defaultAddress()
{
    return juce::String (KELVRA_UPDATE_SERVICE_URL).trimCharactersAtEnd ("/");
}

juce::URL versionUrl (const juce::String& service)
{
    // Uses the build's plugin name, unlike downloadUrl, which takes the caller's product name.
    return at (service, "/plugin-info/" + juce::String (JucePlugin_Name) + ".txt");
}

juce::URL downloadUrl (const juce::String& service, const juce::String& productName)
{
    return at (service, "/plugin-files/a/" + productName + "-" + platformName() + ".zip");
}

juce::String platformName()
{
   #if JUCE_WINDOWS
    return "Windows";
   #elif JUCE_MAC
    return "macOS";
   #else
    return "Linux";
   #endif
}
} // namespace quor::UpdateService
