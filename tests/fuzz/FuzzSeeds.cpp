// Writes the fuzz targets' seed corpora: the state block of every factory preset
// and the value texts of every parameter at several values. The factory preset
// files themselves seed the preset target directly.

#include "tests/fuzz/FuzzSupport.h"

#include <iostream>

namespace
{
void writeStateSeeds (const juce::File& folder)
{
    KelvraAudioProcessor processor;
    for (const auto& preset : processor.presetManager.getAllPresets())
    {
        processor.presetManager.loadPreset (preset);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        folder.getChildFile (preset + ".state").replaceWithData (block.getData(), block.getSize());
    }
}

void writeTextSeeds (const juce::File& folder)
{
    KelvraAudioProcessor processor;
    juce::StringArray texts { "250 ms", "250MS", "0.25", "2", "50%", "-3 dB", "1e3", "-0.0", "  7.5 ct", "Mono", "" };
    for (auto* parameter : processor.getParameters())
        for (const float value : { 0.0f, 0.25f, 0.5f, 0.999f, 1.0f })
            texts.addIfNotAlreadyThere (parameter->getText (value, 100));

    for (int i = 0; i < texts.size(); ++i)
        folder.getChildFile ("text" + juce::String (i)).replaceWithText (texts[i]);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kelvra_fuzz_seeds <folder>\n";
        return 2;
    }

    FuzzSupport::initialise();
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    for (const auto* name : { "state", "texts" })
        root.getChildFile (name).createDirectory();

    writeStateSeeds (root.getChildFile ("state"));
    writeTextSeeds (root.getChildFile ("texts"));
    return 0;
}
