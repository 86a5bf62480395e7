/*
 * Creates the processor for the host and its editor.
 */
#include "plugin/HostDpiAwareness.h"
#include "processor/KelvraAudioProcessor.h"
#include "ui/editor/KelvraAudioProcessorEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvraAudioProcessor();
}

juce::AudioProcessorEditor* KelvraAudioProcessor::createEditor()
{
    // As a function-local static, the DPI fix runs once per process, on the first editor.
    [[maybe_unused]] static const bool dpiFixed = fixHostDpiAwareness();
    return new KelvraAudioProcessorEditor (*this);
}
