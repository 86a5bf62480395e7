/*
 * Builds the preset bar and ties it to the preset manager. The constructor wires the buttons and
 * the combo box, installs the manager's change callbacks and fills the list; the destructor clears
 * those callbacks again. Combo box item ids are list indices plus one, and comboChanged and
 * updatePresetSelection map between them and getAllPresets. Saving and loading go through the
 * replaceable chooseFile, askToConfirm and tellUser hooks, with SafePointer guards so that answers
 * arriving after the panel is gone do nothing. The category browser is placed in the top-level
 * component, and the component-listener callbacks keep it placed over that host.
 */
#include "ui/presets/PresetPanel.h"

#include "processor/presets/PresetManager.h"
#include "resources/BinaryData.h"
#include "ui/looks/IconGlyphs.h"
#include "ui/StylingProperties.h"

namespace quor
{
namespace
{
// Neither adding nor clicking gives these children keyboard focus, so a click on them leaves the
// focus where it was.
void addUnfocusable (juce::Component& parent, juce::Component& child)
{
    parent.addAndMakeVisible (child);
    child.setWantsKeyboardFocus (false);
    child.setMouseClickGrabsKeyboardFocus (false);
}

// connectedEdges squares off the side that meets a neighbour; the handler is moved into the button
// and replaces any earlier one.
void addButton (juce::Component& parent, juce::TextButton& button, int connectedEdges, std::function<void()> onClick)
{
    addUnfocusable (parent, button);
    button.setConnectedEdges (connectedEdges);
    button.onClick = std::move (onClick);
}

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
} // namespace

PresetPanel::PresetPanel (PresetManager& manager)
    : presetManager (manager)
{
    // Previous and next act on the manager directly; the box itself is not touched here.
    addButton (*this, prevButton, juce::Button::ConnectedOnRight, [this] { presetManager.loadPreviousPreset(); });

    addUnfocusable (*this, presetCombo);
    presetCombo.setJustificationType (juce::Justification::centred);
    presetCombo.getProperties().set (StylingProperties::squareCombo, true);
    presetCombo.onChange = [this] { comboChanged(); };

    addButton (*this, nextButton, juce::Button::ConnectedOnLeft, [this] { presetManager.loadNextPreset(); });
    // Save and load call onSaveClicked and onLoadClicked when clicked, not when wired, so a host
    // can replace those after construction; the defaults set just below open the panel's own
    // dialogs.
    addButton (*this, saveButton, juce::Button::ConnectedOnRight, [this] { if (onSaveClicked) onSaveClicked(); });
    addButton (*this, loadButton, juce::Button::ConnectedOnLeft, [this] { if (onLoadClicked) onLoadClicked(); });

    onSaveClicked = [this] { savePreset(); };
    onLoadClicked = [this] { loadPreset(); };

    saveButton.setButtonText (fontaudio::glyphText (fontaudio::glyphs::save));
    saveButton.getProperties().set (StylingProperties::fontAudio, true);
    loadButton.setButtonText (fontaudio::glyphText (fontaudio::glyphs::open));
    loadButton.getProperties().set (StylingProperties::fontAudio, true);

    // chooseFile needs the panel because the chooser must be kept in fileChooser while its dialog
    // is open; the two alert hooks are static functions and need no panel.
    chooseFile = [this] (const FileDialog& dialog, std::function<void (const juce::File&)> onChosen)
    {
        launchFileChooser (dialog, std::move (onChosen));
    };
    askToConfirm = showConfirmation;
    tellUser = showMessage;

    // These assignments replace whatever callbacks the manager held. A new preset can change the
    // list as well as the selection, while a change of the dirty flag only alters the shown text.
    presetManager.onPresetChanged = [this]
    {
        refreshPresetList();
        updatePresetSelection();
    };
    presetManager.onDirtyChanged = [this] { updatePresetSelection(); };

    // The browser follows the combo box wherever the layout puts it.
    presetCombo.addComponentListener (this);
    // The panel listens to itself as well, because when the panel moves, the combo box's bounds
    // within it stay the same and the box reports nothing.
    addComponentListener (this);

    // The list is filled before selecting, since the selection looks its id up in that list.
    refreshPresetList();
    updatePresetSelection();
}

PresetPanel::~PresetPanel()
{
    // Cleared so that the manager cannot call into a panel that is being destroyed.
    presetManager.onPresetChanged = nullptr;
    presetManager.onDirtyChanged = nullptr;

    presetCombo.removeComponentListener (this);
    removeComponentListener (this);
    // Stops listening to the top-level component the browser was last placed in.
    followBrowserHost (nullptr);
}

void PresetPanel::paint (juce::Graphics&) {}

void PresetPanel::resized()
{
    if (customLayout)
    {
        customLayout();
        return;
    }

    // With w = 300 and h = 30, load is at x 270 and save at x 240, each 30 wide. The left group is
    // 230 wide, so "<" is at 0, ">" at 200 and the combo box at 30 with width 170. When w is below
    // 2h + 10, the left group shrinks to 0 width.
    const auto w = getWidth();
    const auto h = getHeight();

    // Right: save and load, two squares of side h.
    const auto rightGroup = juce::jmin (w, 2 * h);
    const auto loadWidth = juce::jmin (rightGroup, h);
    loadButton.setBounds (w - loadWidth, 0, loadWidth, h);
    saveButton.setBounds (w - rightGroup, 0, rightGroup - loadWidth, h);

    // Left, ending 10 pixels before them: "<", the combo box and ">".
    const auto leftGroup = w - juce::jmin (w, 2 * h + 10);
    const auto prevWidth = juce::jmin (leftGroup, h);
    const auto nextWidth = juce::jmin (leftGroup - prevWidth, h);
    prevButton.setBounds (0, 0, prevWidth, h);
    nextButton.setBounds (leftGroup - nextWidth, 0, nextWidth, h);
    presetCombo.setBounds (prevWidth, 0, leftGroup - prevWidth - nextWidth, h);
}

//==============================================================================
juce::String PresetPanel::getPresetDisplayName (const juce::String& listName) const
{
    // Factory presets are looked up in the embedded resources under the list name plus the
    // manager's resource suffix. An unknown key, or an empty original filename, falls back to the
    // list name.
    const auto key = listName + presetManager.getResourceSuffix();
    const auto* original = BinaryData::getNamedResourceOriginalFilename (key.toRawUTF8());

    if (original == nullptr || *original == 0)
        return listName;

    // The filename is read as UTF-8, and as many trailing characters as the preset extension has
    // are cut: with the extension ".ext", "Warm Pad.ext" becomes "Warm Pad".
    return juce::String (juce::CharPointer_UTF8 { original }).dropLastCharacters (presetManager.getFileExtension().length());
}

void PresetPanel::refreshPresetList()
{
    // Cleared without notification, so that rebuilding does not fire onChange and reload a preset.
    presetCombo.clear (juce::dontSendNotification);

    const auto list = presetManager.getAllPresets();
    // An id is the list index plus one, because a ComboBox treats 0 as no selection. An entry with
    // an empty display name is skipped, but its id stays reserved, so ids still map back to list
    // positions.
    for (int i = 0; i < list.size(); ++i)
        if (const auto text = getPresetDisplayName (list[i]); text.isNotEmpty())
            presetCombo.addItem (text, i + 1);
}

void PresetPanel::updatePresetSelection()
{
    const auto current = presetManager.getCurrentPreset();
    // A preset missing from the list gives indexOf -1 and so id 0, which selects no item.
    presetCombo.setSelectedId (presetManager.getAllPresets().indexOf (current) + 1, juce::dontSendNotification);

    // With no current preset, the manager's default name is shown instead.
    auto text = current.isEmpty() ? presetManager.getDefaultPresetName() : getPresetDisplayName (current);
    if (presetManager.isDirty())
        text << "*";

    // A text equal to an item's selects that item; any other is shown with none selected.
    presetCombo.setText (text, juce::dontSendNotification);
}

void PresetPanel::comboChanged()
{
    // The id is mapped back to a list index. Id 0 (no item, or typed text) loads nothing, and so
    // does an id beyond a list that shrank since the box was filled.
    const auto id = presetCombo.getSelectedId();
    const auto list = presetManager.getAllPresets();

    if (id > 0 && id - 1 < list.size())
        presetManager.loadPreset (list[id - 1]);
}

//==============================================================================
void PresetPanel::setUseCategoryBrowser (bool shouldUseBrowser)
{
    // Switching off hides the browser but keeps the object and brings back the ordinary menu;
    // switching on again reuses it.
    if (! shouldUseBrowser)
    {
        presetCombo.onPopup = nullptr;
        if (categoryBrowser != nullptr)
            categoryBrowser->setVisible (false);
        return;
    }

    if (categoryBrowser == nullptr)
    {
        // Created on first use only.
        categoryBrowser = std::make_unique<CategoryBrowser> (presetManager);
        categoryBrowser->onPresetSelected = [] (const juce::String&) {};
    }

    presetCombo.onPopup = [this] { openBrowser(); };
}

void PresetPanel::openBrowser()
{
    if (categoryBrowser == nullptr)
        return;

    // The browser is made a child of the top-level component so it can cover the whole window;
    // addChildComponent also takes it from any earlier parent.
    auto* top = getTopLevelComponent();
    if (categoryBrowser->getParentComponent() != top)
        top->addChildComponent (*categoryBrowser);

    // The order matters. The host is recorded before placeBrowser, which does nothing unless the
    // browser's parent is that host. open comes last, once bounds and anchor are set.
    followBrowserHost (top);
    placeBrowser();
    categoryBrowser->toFront (true);
    categoryBrowser->open();
}

// Covers the whole host and anchors the box at the combo box.
void PresetPanel::placeBrowser()
{
    auto* top = browserHost.getComponent();
    if (top == nullptr || categoryBrowser == nullptr || categoryBrowser->getParentComponent() != top)
        return;

    // The anchor is the combo box's top-left, converted from the panel's coordinates into the
    // host's.
    categoryBrowser->setBounds (top->getLocalBounds());
    const auto anchor = top->getLocalPoint (this, presetCombo.getPosition());
    categoryBrowser->setAnchorBounds ({ anchor.x, anchor.y, presetCombo.getWidth(), presetCombo.getHeight() });
}

void PresetPanel::followBrowserHost (juce::Component* host)
{
    // Opening again with the same host changes nothing here.
    if (browserHost.getComponent() == host)
        return;

    if (auto* old = browserHost.getComponent())
        old->removeComponentListener (this);

    browserHost = host;

    // The panel already listens to itself from the constructor, so it is not added again when it
    // is its own top-level component; nullptr only unhooks the old host.
    if (host != nullptr && host != this)
        host->addComponentListener (this);
}

// While the browser is open it follows its window's size and the combo box's place.
void PresetPanel::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // When the host only moves, the browser's place inside it stays the same, so only the host's
    // resizes matter. Any move or resize of the combo box or the panel re-places the browser.
    if (&component == browserHost.getComponent() && ! wasResized)
        return;

    if (categoryBrowser != nullptr && categoryBrowser->isVisible())
        placeBrowser();
}

//==============================================================================
PresetPanel::FileDialog PresetPanel::presetFileDialog (const juce::String& title, int dialogFlags) const
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The dialog starts in the documents folder when that exists, otherwise at the chooser's
    // default (an empty File). The pattern is "*" followed by the preset extension.
    return { title, documents.isDirectory() ? documents : juce::File(), "*" + presetManager.getFileExtension(), dialogFlags };
}

void PresetPanel::savePreset()
{
    const auto dialogFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    // The SafePointer makes an answer that arrives after the panel is deleted do nothing.
    chooseFile (presetFileDialog ("Save Preset", dialogFlags), [safe = SafePointer<PresetPanel> (this)] (const juce::File& chosen)
    {
        if (safe != nullptr)
            safe->saveChosenFile (chosen);
    });
}

void PresetPanel::loadPreset()
{
    const auto dialogFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    chooseFile (presetFileDialog ("Load Preset", dialogFlags), [safe = SafePointer<PresetPanel> (this)] (const juce::File& chosen)
    {
        if (safe != nullptr)
            safe->loadChosenFile (chosen);
    });
}

// Adds the preset extension where it is missing and asks before an existing file goes.
void PresetPanel::saveChosenFile (juce::File chosen)
{
    // A cancelled dialog answers with an empty File, and nothing happens then.
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto extension = presetManager.getFileExtension();
    // withFileExtension replaces any other extension, so both "My Sound" and "My Sound.txt" end in
    // the preset extension.
    if (! chosen.hasFileExtension (extension))
        chosen = chosen.withFileExtension (extension);

    // A folder of that name is never replaced by a preset.
    if (chosen.isDirectory())
    {
        reportUnwritable (chosen);
        return;
    }

    // A new file is written at once; an existing one is written only once the person confirms.
    if (! chosen.existsAsFile())
    {
        writePreset (chosen);
        return;
    }

    askToConfirm ("Replace Preset?",
                  quoted (chosen.getFileName()) + " already exists in " + quoted (chosen.getParentDirectory().getFullPathName())
                      + ". Do you want to replace it?",
                  "Replace",
                  [safe = SafePointer<PresetPanel> (this), chosen] (bool confirmed)
                  {
                      if (confirmed && safe != nullptr)
                          safe->writePreset (chosen);
                  });
}

void PresetPanel::writePreset (const juce::File& file)
{
    // savePreset reports failure with false, and the message then states that nothing was changed.
    if (! presetManager.savePreset (file))
        reportUnwritable (file);
}

void PresetPanel::reportUnwritable (const juce::File& file)
{
    tellUser ("Preset Not Saved",
              "The preset could not be written to " + quoted (file.getFullPathName())
                  + ". The folder may be read-only or the disk full. Nothing was changed.");
}

void PresetPanel::loadChosenFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    // A failed load leaves the current state as it was and only tells the person.
    if (! presetManager.loadPresetFromFile (chosen))
        tellUser ("Preset Not Loaded",
                  quoted (chosen.getFileName()) + " is not a preset file, or it could not be read. Nothing was changed.");
}

//==============================================================================
// The chooser stays alive while its dialog is open; a new dialog replaces it.
void PresetPanel::launchFileChooser (const FileDialog& dialog, std::function<void (const juce::File&)> onChosen)
{
    // Assigning here destroys any earlier chooser. The new one must outlive its asynchronous
    // dialog, which is why it is a member rather than a local.
    fileChooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.startLocation, dialog.pattern);
    fileChooser->launchAsync (dialog.flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser)
    {
        // A cancelled dialog gives an empty File, which both chosen-file handlers ignore.
        onChosen (chooser.getResult());
    });
}

void PresetPanel::showConfirmation (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                    std::function<void (bool)> onAnswer)
{
    // The confirm button is added first, so only a result of 1 counts as yes; Cancel or dismissing
    // the window counts as no.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton (confirmText)
                                      .withButton ("Cancel"),
                                  [onAnswer = std::move (onAnswer)] (int result) { onAnswer (result == 1); });
}

void PresetPanel::showMessage (const juce::String& title, const juce::String& message)
{
    // Only an OK button is offered, and the answer is ignored.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  [] (int) {});
}
} // namespace quor
