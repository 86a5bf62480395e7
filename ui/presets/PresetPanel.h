#pragma once

#include "ui/presets/CategoryBrowser.h"
#include "ui/presets/CustomPopupComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quor
{
class PresetManager;

// The preset bar: "<", the preset combo box, ">", and after a gap a save and a load
// button, all working on the preset manager. The combo box lists the factory presets by
// their display names and shows the current one, with "*" while it is modified. Save
// and load go through file choosers in the user's documents folder; saving onto an
// existing file asks first, and a save or load that fails is reported with nothing
// changed. With the category browser switched on, a click on the combo box opens the
// browser over the whole window.
class PresetPanel : public juce::Component,
                    private juce::ComponentListener
{
public:
    // What a file dialog is asked for.
    struct FileDialog
    {
        juce::String title;
        juce::File startLocation;
        juce::String pattern;
        int flags = 0;
    };

    explicit PresetPanel (PresetManager& manager);
    ~PresetPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Open the save or the load dialog.
    void savePreset();
    void loadPreset();

    void setUseCategoryBrowser (bool shouldUseBrowser);

    // The display form of a list name: the name of the file the factory preset was made
    // from without its extension, or the name itself when it is no factory preset.
    juce::String getPresetDisplayName (const juce::String& listName) const;

    // Layout hook: while set, resized calls it and places nothing itself.
    std::function<void()> customLayout;
    std::function<void()> onSaveClicked;
    std::function<void()> onLoadClicked;

    // Where the panel meets the person; each defaults to JUCE's asynchronous dialogs.
    // A test replaces them to give the answer a person would.
    std::function<void (const FileDialog&, std::function<void (const juce::File&)> onChosen)> chooseFile;
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                        std::function<void (bool confirmed)> onAnswer)> askToConfirm;
    std::function<void (const juce::String& title, const juce::String& message)> tellUser;

private:
    PresetManager& presetManager;

public:
    CustomPopupComboBox presetCombo;

private:
    std::unique_ptr<CategoryBrowser> categoryBrowser;

public:
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton saveButton;
    juce::TextButton loadButton;

private:
    void refreshPresetList();
    void updatePresetSelection();
    void comboChanged();
    void openBrowser();
    void placeBrowser();
    void followBrowserHost (juce::Component* host);
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    FileDialog presetFileDialog (const juce::String& title, int dialogFlags) const;
    void saveChosenFile (juce::File chosen);
    void writePreset (const juce::File& file);
    void reportUnwritable (const juce::File& file);
    void loadChosenFile (const juce::File& chosen);
    void launchFileChooser (const FileDialog&, std::function<void (const juce::File&)> onChosen);
    static void showConfirmation (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                  std::function<void (bool)> onAnswer);
    static void showMessage (const juce::String& title, const juce::String& message);

    juce::Component::SafePointer<juce::Component> browserHost;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
} // namespace quor
