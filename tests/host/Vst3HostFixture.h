/*
 * Gives each test JUCE's VST3 format and the plug-in types found in the built bundle. SetUp stops
 * the test unless the bundle folder exists and yields exactly one type. createInstance builds that
 * type at 44.1 kHz in 512-sample blocks; when it cannot, it records a non-fatal failure carrying
 * JUCE's error text and returns null.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// A host made of JUCE's VST3 hosting, with the built bundle's one plug-in type.
class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const juce::File bundle (KELVRA_VST3_BUNDLE);
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
        format.findAllTypesForFile (types, bundle.getFullPathName());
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
