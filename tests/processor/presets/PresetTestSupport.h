#pragma once

#include "processor/KelvraAudioProcessor.h"
#include "resources/BinaryData.h"

#include <gtest/gtest.h>

// A processor with counted preset-manager callbacks and a temporary folder.
class PresetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.createDirectory();
        manager().onPresetChanged = [this] { ++presetChanges; };
        manager().onDirtyChanged = [this] { ++dirtyChanges; };
    }

    void TearDown() override
    {
        manager().onPresetChanged = nullptr;
        manager().onDirtyChanged = nullptr;
        folder.deleteRecursively();
    }

    quor::PresetManager& manager() { return processor.presetManager; }

    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float parameterValue (const juce::String& id)
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    // The whole state as text, with pending parameter values written into the tree
    // (as the parameter state's timer does on the message thread).
    juce::String stateText() { return processor.valueTreeState.copyState().toXmlString(); }

    void resetCounts() { presetChanges = dirtyChanges = 0; }

    KelvraAudioProcessor processor;
    int presetChanges = 0;
    int dirtyChanges = 0;
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("presets-" + juce::Uuid().toString()) };
};

// A preset resource's text.
inline juce::String factoryPresetText (const juce::String& listName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ((listName + "_kvprst").toRawUTF8(), size);
    return data == nullptr ? juce::String() : juce::String::createStringFromData (data, size);
}
