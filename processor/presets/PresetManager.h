#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quor
{
// The model behind the preset interface: keeps the current preset's name and its
// dirty flag as the properties "presetName" and "isDirty" of the parameter state's
// tree, lists the embedded factory presets, loads and saves preset files, and steps
// through the presets, within a category while a category filter is set.
// Message thread only.
class PresetManager : public juce::ValueTree::Listener
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& state,
                   const juce::String& fileExtension,
                   const juce::String& resourceSuffix,
                   const juce::String& defaultPresetName);
    ~PresetManager() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    void setCategories (const juce::StringArray& categoryList,
                        std::function<juce::String (const juce::String&)> categoryFunction);
    const juce::StringArray& getCategories() const;
    juce::String getCategoryFilter() const;
    void setCategoryFilter (const juce::String& category);
    juce::StringArray getPresetsInCategory (const juce::String& category) const;
    // The category function's answer for a list name; empty while no function is set.
    juce::String getCategoryOf (const juce::String& listName) const;

    juce::StringArray getAllPresets() const;
    juce::String getCurrentPreset() const;
    bool isDirty() const;
    void setDirty (bool shouldBeDirty);

    juce::String getFileExtension() const;
    juce::String getResourceSuffix() const;
    juce::String getDefaultPresetName() const;

    void loadPreset (const juce::String& listName);
    // Both return whether the file was loaded or written; on failure nothing changes.
    bool loadPresetFromFile (const juce::File& file);
    bool savePreset (const juce::File& file);
    void loadPreviousPreset();
    void loadNextPreset();

    std::function<void()> onPresetChanged;
    std::function<void()> onDirtyChanged;

private:
    void buildFactoryPresetList();
    bool loadFromBytes (const void* data, size_t size, const juce::String& name);
    bool replaceState (const juce::XmlElement& xml, const juce::String& name);
    void stepPreset (int direction);
    void stepToCategory (int direction);

    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::String currentPreset;
    bool dirty = false;
    juce::String fileExtension;
    juce::String resourceSuffix;
    juce::String defaultPresetName;
    juce::StringArray presets;
    juce::StringArray categories;
    std::function<juce::String (const juce::String&)> categoryOf;
    juce::StringArray navigationCategories;
    juce::String categoryFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace quor
