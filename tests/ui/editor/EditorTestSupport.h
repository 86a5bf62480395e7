#pragma once

#include "tests/ui/UiTestSupport.h"
#include "ui/editor/KelvraAudioProcessorEditor.h"

namespace EditorTest
{
// A processor with its editor, as a host holds them.
struct OpenEditor
{
    explicit OpenEditor (int width = 0, int height = 0)
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        processor.propertiesFile.clear();   // no size kept from an earlier editor
        editor.reset (dynamic_cast<KelvraAudioProcessorEditor*> (processor.createEditor()));
        if (width > 0)
            editor->setSize (width, height);
    }

    ~OpenEditor()
    {
        editor.reset();
        processor.releaseResources();
    }

    // Sets a parameter by its plain value, as the host does.
    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Writes every matrix and level parameter to 0.
    void silenceMatrix()
    {
        for (int n = 1; n <= 6; ++n)
        {
            setParameter ("op_" + juce::String (n) + "_level", 0.0f);
            for (int j = 1; j < n; ++j)
                setParameter ("mod_" + juce::String (n) + "_" + juce::String (j), 0.0f);
        }
    }

    juce::Image picture (float scale = 1.0f)
    {
        UiTest::runMessagesFor (20);   // attachments deliver their updates
        return UiTest::render (*editor, scale);
    }

    KelvraAudioProcessor processor;
    std::unique_ptr<KelvraAudioProcessorEditor> editor;
};
} // namespace EditorTest
