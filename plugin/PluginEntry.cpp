#include "engine/KelvraAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvraAudioProcessor();
}
