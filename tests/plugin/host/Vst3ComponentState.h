#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's own state block as a VST3 host keeps it: the bytes that JUCE's VST3
// hosting passes to and from IComponent::getState and IComponent::setState (the
// processor's block followed by the wrapper's private-data trailer).
namespace Vst3ComponentState
{
// The component's bytes, out of the host-side state that JUCE's hosting writes.
inline juce::MemoryBlock read (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState, component;
    instance.getStateInformation (hostState);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

// Hands the bytes to the plug-in's IComponent::setState through JUCE's hosting.
inline void write (juce::AudioPluginInstance& instance, const void* data, size_t size)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (hostState, block);
    instance.setStateInformation (block.getData(), (int) block.getSize());
}

// The size field of the wrapper's trailer: the eight bytes before the marker.
inline constexpr size_t markerSize = 15; // "JUCEPrivateData"
inline size_t trailerSizeFieldOffset (const juce::MemoryBlock& component)
{
    return component.getSize() - markerSize - sizeof (juce::uint64);
}
} // namespace Vst3ComponentState
