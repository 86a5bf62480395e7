#pragma once

#include <juce_core/juce_core.h>

// True when the host executable's path names the one host that needs the DPI fix.
bool isDpiUnawareHostPath (const juce::String& executablePath);

// Run once per process by createEditor; returns whether the host test matched.
bool fixHostDpiAwareness();
