#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Loads the built bundle with JUCE's own VST3 hosting.
class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bundle folder, or on Windows the module file inside it, as JUCE's
        // hosting there wants.
        const juce::File plugin (KELVRA_VST3_PLUGIN);
        ASSERT_TRUE (plugin.exists()) << plugin.getFullPathName();
        format.findAllTypesForFile (types, plugin.getFullPathName());
        ASSERT_EQ (types.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};
