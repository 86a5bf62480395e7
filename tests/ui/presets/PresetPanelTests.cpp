/*
 * Tests the preset panel with its file chooser, confirmation and message hooks replaced by
 * recorders, so the manager's real save and load run while the test supplies each choice. The
 * panel sits in an Editor that places it by proportion inside a 1036 x 665 window component;
 * layout, combo text, selection and the category browser are checked there. chooseFile and
 * askToConfirm only store their callbacks, and choose and answer fire them once, so a test can
 * inspect what shows while a dialog or question is still open. visibleState joins everything a
 * person could see, so a failure or refusal can be checked as no change at all.
 */
#include "PresetUiTestSupport.h"
#include "tests/common/WriteProtection.h"

#include <cstdlib>
#include <utility>

namespace
{
using namespace PresetUi;

// An editor inside a window, the panel in the editor at proportional bounds.
class Editor : public juce::Component
{
public:
    // Holds only a reference, so the panel must outlive the editor; TearDown resets the editor
    // first for that reason.
    explicit Editor (quor::PresetPanel& p) : panel (p) { addAndMakeVisible (panel); }
    void resized() override
    {
        // Fractions of the 1036 x 665 size. At that size the panel lands at (300, 40, 400, 30). At
        // 518 x 400, integer division truncates: 400 * 40 / 665 = 24 and 400 * 30 / 665 = 18,
        // giving (150, 24, 200, 18).
        panel.setBounds (getWidth() * 300 / 1036, getHeight() * 40 / 665, getWidth() * 400 / 1036, getHeight() * 30 / 665);
    }
    quor::PresetPanel& panel;
};

// A panel whose dialogs are answered by the test: the real save and load run, only the
// person's choice is given here.
class PresetPanelTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        useEmbeddedFont();
        panel = std::make_unique<quor::PresetPanel> (manager());
        // Records each dialog's description and keeps only the newest callback. Nothing is chosen
        // until choose is called, so the test decides when and what the person picks.
        panel->chooseFile = [this] (const quor::PresetPanel::FileDialog& dialog, std::function<void (const juce::File&)> done)
        {
            dialogs.push_back (dialog);
            pendingChoice = std::move (done);
        };
        panel->askToConfirm = [this] (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                      std::function<void (bool)> reply)
        {
            // The question is stored as title|message|confirm text, so tests can match the start
            // and the end of the joined string.
            questions.add (title + "|" + message + "|" + confirmText);
            pendingAnswer = std::move (reply);
        };
        // Messages need no answer, so they are only recorded.
        panel->tellUser = [this] (const juce::String& title, const juce::String& message) { messages.add (title + "|" + message); };

        editor = std::make_unique<Editor> (*panel);
        window.addAndMakeVisible (*editor);
        window.setSize (1036, 665);
        // Setting the editor's bounds runs its resized, which places the panel before any test
        // body starts.
        editor->setBounds (window.getLocalBounds());
    }

    void TearDown() override
    {
        // The editor is destroyed before the panel it refers to.
        editor.reset();
        panel.reset();
        PresetFixture::TearDown();
    }

    // The person picks a file in the dialog that is open.
    void choose (const juce::File& file)
    {
        ASSERT_TRUE (pendingChoice != nullptr) << "no dialog open";
        // std::exchange clears the stored callback before calling it. A callback that opens
        // another dialog can then store a fresh one, and a second choose with no dialog open fails
        // the assert.
        std::exchange (pendingChoice, nullptr) (file);
    }

    void answer (bool confirmed)
    {
        ASSERT_TRUE (pendingAnswer != nullptr) << "no question asked";
        std::exchange (pendingAnswer, nullptr) (confirmed);
    }

    void saveAs (const juce::File& file) { panel->saveButton.onClick(); choose (file); }
    void loadFrom (const juce::File& file) { panel->loadButton.onClick(); choose (file); }

    juce::String comboText() { return panel->presetCombo.getText(); }
    int selectedId() { return panel->presetCombo.getSelectedId(); }
    // Combo item IDs are 1-based positions in the manager's list. A name missing from the list
    // makes indexOf return -1 and the ID 0, which is also what the combo reports when nothing is
    // selected.
    int idOf (const juce::String& listName) { return manager().getAllPresets().indexOf (listName) + 1; }

    // Everything the person could see change.
    juce::String visibleState()
    {
        // isDirty is cast to int so it shows as 0 or 1 in the joined text.
        return stateText() + "|" + manager().getCurrentPreset() + "|" + juce::String ((int) manager().isDirty()) + "|"
             + comboText() + "|" + juce::String (selectedId()) + "|" + juce::String (panel->presetCombo.getNumItems());
    }

    juce::Component window;
    std::unique_ptr<quor::PresetPanel> panel;
    std::unique_ptr<Editor> editor;
    std::vector<quor::PresetPanel::FileDialog> dialogs;
    std::function<void (const juce::File&)> pendingChoice;
    std::function<void (bool)> pendingAnswer;
    juce::StringArray questions, messages;
};

quor::CategoryBrowser* browserIn (juce::Component& window)
{
    // Searches the component tree under the window. The result is null when no browser exists, as
    // after the panel is destroyed.
    const auto found = findAll<quor::CategoryBrowser> (window);
    return found.empty() ? nullptr : found.front();
}

TEST_F (PresetPanelTest, ListsTheFactoryPresetsAndShowsTheInitialOne)
{
    auto& combo = panel->presetCombo;
    // 102 items. The first and last texts pin the ordering, with _888_Organ shown last as 888
    // Organ.
    ASSERT_EQ (combo.getNumItems(), 102);
    EXPECT_EQ (combo.getItemText (0), "Additive Bell");
    EXPECT_EQ (combo.getItemId (0), 1);
    EXPECT_EQ (combo.getItemText (101), "888 Organ");
    EXPECT_EQ (combo.getItemId (101), 102);
    EXPECT_EQ (comboText(), "Initial Preset");
    EXPECT_EQ (selectedId(), idOf ("Initial_Preset"));

    // The cases pin which list names the display name rewrites: underscores become spaces and a
    // leading underscore goes for factory names, pluck_exe shows as pluck.exe, and My_Bass keeps
    // its underscore.
    const struct { const char* listName; const char* shown; } names[] {
        { "Ethereal_Keys", "Ethereal Keys" }, { "_888_Organ", "888 Organ" }, { "pluck_exe", "pluck.exe" },
        { "My_Bass", "My_Bass" }, { "Initial_Preset", "Initial Preset" },
    };
    for (const auto& n : names)
        EXPECT_EQ (panel->getPresetDisplayName (n.listName), n.shown);
}

TEST_F (PresetPanelTest, ChildrenCarryTheirTextsPropertiesAndEdges)
{
    const std::vector<juce::Component*> order { &panel->prevButton, &panel->presetCombo, &panel->nextButton,
                                                &panel->saveButton, &panel->loadButton };
    // The five children must appear in exactly this order, and none of them takes keyboard focus,
    // not even on a click.
    ASSERT_EQ (panel->getNumChildComponents(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (panel->getChildComponent (i), order[(size_t) i]) << i;
        EXPECT_FALSE (order[(size_t) i]->getWantsKeyboardFocus()) << i;
        EXPECT_FALSE (order[(size_t) i]->getMouseClickGrabsKeyboardFocus()) << i;
    }

    EXPECT_EQ (panel->prevButton.getButtonText(), "<");
    EXPECT_EQ (panel->nextButton.getButtonText(), ">");
    // The save and load texts are single characters. Each button also carries a fontAudio
    // property, which must be a real bool that is true, not just a value that converts to true.
    EXPECT_EQ (panel->saveButton.getButtonText(), juce::String::charToString (0xF17D));
    EXPECT_EQ (panel->loadButton.getButtonText(), juce::String::charToString (0xF164));
    for (auto* button : { &panel->saveButton, &panel->loadButton })
    {
        ASSERT_TRUE (button->getProperties().contains ("fontAudio"));
        EXPECT_TRUE (button->getProperties()["fontAudio"].isBool());
        EXPECT_TRUE (static_cast<bool> (button->getProperties()["fontAudio"]));
    }
    EXPECT_TRUE (static_cast<bool> (panel->presetCombo.getProperties()["squareCombo"]));
    EXPECT_EQ (panel->presetCombo.getJustificationType().getFlags(), juce::Justification::centred);

    // Each outer button is flagged as joined toward its neighbour in its group.
    EXPECT_EQ (panel->prevButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ (panel->nextButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
    EXPECT_EQ (panel->saveButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ (panel->loadButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
}

TEST_F (PresetPanelTest, ModifiedPresetShowsAStarUntilLoadedOrSaved)
{
    setParameter ("op_4_ratio", 3.0f);
    stateText(); // the parameter state writes the value into its tree
    // The star marks the edit, and the selection drops to 0 because the state no longer matches
    // any item.
    EXPECT_EQ (comboText(), "Initial Preset*");
    EXPECT_EQ (selectedId(), 0);

    manager().loadPreset ("Kick");
    EXPECT_EQ (comboText(), "Kick");
    EXPECT_EQ (selectedId(), idOf ("Kick"));

    setParameter ("op_4_ratio", 5.0f);
    stateText();
    EXPECT_EQ (comboText(), "Kick*");
    // Saving clears the star from the combo text.
    saveAs (folder.getChildFile ("Kick.kvprst"));
    EXPECT_EQ (comboText(), "Kick");
    EXPECT_EQ (selectedId(), idOf ("Kick")); // a file named as a factory preset selects its item
}

TEST_F (PresetPanelTest, PickingAnItemOrAnArrowLoadsThroughTheManager)
{
    // With sendNotificationSync, the combo's change handler runs before setSelectedId returns, so
    // the manager is checked at once.
    panel->presetCombo.setSelectedId (idOf ("_888_Organ"), juce::sendNotificationSync);
    EXPECT_EQ (manager().getCurrentPreset(), "_888_Organ");
    EXPECT_EQ (comboText(), "888 Organ");
    EXPECT_EQ (selectedId(), idOf ("_888_Organ"));

    panel->nextButton.onClick();
    EXPECT_EQ (manager().getCurrentPreset(), "Additive_Bell");
    EXPECT_EQ (comboText(), "Additive Bell");

    // Next from the last item wrapped to the first. Two steps back from the first wrap to the last
    // item and then to the one before it, Zunith_Bell.
    panel->prevButton.onClick();
    panel->prevButton.onClick();
    EXPECT_EQ (manager().getCurrentPreset(), "Zunith_Bell");
    EXPECT_EQ (selectedId(), idOf ("Zunith_Bell"));
}

TEST_F (PresetPanelTest, LoadedFilesShowTheirNames)
{
    // Each file is saved from the current state and loaded back after switching to Kick. shown is
    // the combo text, and selects is the item expected to be selected, with null meaning none.
    const struct { const char* fileName; const char* shown; const char* selects; } cases[] {
        { "My Bass.kvprst", "My Bass", nullptr },
        { "My_Bass.kvprst", "My_Bass", nullptr },
        { "Ethereal Keys.kvprst", "Ethereal Keys", "Ethereal_Keys" }, // the display name of a factory item
        { "Brass.kvprst", "Brass", "Brass" },                         // a list name
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (manager().savePreset (file));
        manager().loadPreset ("Kick");

        loadFrom (file);
        // The current preset name is the file's base name with the extension dropped.
        EXPECT_EQ (manager().getCurrentPreset(), file.getFileNameWithoutExtension());
        EXPECT_EQ (comboText(), c.shown);
        EXPECT_EQ (selectedId(), c.selects == nullptr ? 0 : idOf (c.selects)) << c.fileName;
    }
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetPanelTest, DefaultLayoutPlacesTheGroupsAtBothEnds)
{
    using R = juce::Rectangle<int>;
    // prev, next, save and load are squares as tall as the panel. The combo fills the space
    // between prev and next, and a 10-pixel gap comes before save: 300 - 4 * 30 - 10 = 170, and
    // 400 - 4 * 40 - 10 = 230. At 50 wide, load keeps its full square, save gets the 20 left, and
    // the left group shrinks to zero width.
    const struct { int w, h; R prev, combo, next, save, load; } cases[] {
        { 300, 30, { 0, 0, 30, 30 }, { 30, 0, 170, 30 }, { 200, 0, 30, 30 }, { 240, 0, 30, 30 }, { 270, 0, 30, 30 } },
        { 400, 40, { 0, 0, 40, 40 }, { 40, 0, 230, 40 }, { 270, 0, 40, 40 }, { 320, 0, 40, 40 }, { 360, 0, 40, 40 } },
        { 50, 30, { 0, 0, 0, 30 }, { 0, 0, 0, 30 }, { 0, 0, 0, 30 }, { 0, 0, 20, 30 }, { 20, 0, 30, 30 } },
    };

    for (const auto& c : cases)
    {
        panel->setSize (c.w, c.h);
        EXPECT_EQ (panel->prevButton.getBounds(), c.prev) << c.w;
        EXPECT_EQ (panel->presetCombo.getBounds(), c.combo) << c.w;
        EXPECT_EQ (panel->nextButton.getBounds(), c.next) << c.w;
        EXPECT_EQ (panel->saveButton.getBounds(), c.save) << c.w;
        EXPECT_EQ (panel->loadButton.getBounds(), c.load) << c.w;
    }

    // With customLayout set, resizing calls it exactly once instead of the default layout, so the
    // combo keeps its old bounds.
    auto calls = 0;
    panel->customLayout = [&calls] { ++calls; };
    const auto comboBefore = panel->presetCombo.getBounds();
    panel->setSize (800, 60);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (panel->presetCombo.getBounds(), comboBefore);
}

TEST_F (PresetPanelTest, DestroyedPanelLeavesTheManagerWithoutCallbacks)
{
    // Opening the browser first makes the test cover a panel destroyed while its browser is
    // attached to the window.
    panel->setUseCategoryBrowser (true);
    panel->presetCombo.showPopup();
    ASSERT_NE (browserIn (window), nullptr);

    editor.reset();
    panel.reset();
    EXPECT_EQ (browserIn (window), nullptr);
    // The panel's manager callbacks are cleared, so the load afterwards runs nothing that points
    // into the destroyed panel.
    EXPECT_FALSE (manager().onPresetChanged);
    EXPECT_FALSE (manager().onDirtyChanged);
    manager().loadPreset ("Kick");
    EXPECT_EQ (manager().getCurrentPreset(), "Kick");
}

//==============================================================================
TEST_F (PresetPanelTest, ComboClickOpensTheBrowserOverTheWholeWindow)
{
    panel->setUseCategoryBrowser (true);
    manager().setCategoryFilter ("Keys");

    // A real click: the combo box shows its popup asynchronously.
    auto& combo = panel->presetCombo;
    // mouseDown goes through the combo's own popup path, which runs asynchronously, so the loop is
    // pumped. Later, showPopup is called directly instead.
    combo.mouseDown (mouseDownAt (combo, { 10, 10 }));
    ASSERT_TRUE (pumpUntil ([this] { return browserIn (window) != nullptr && browserIn (window)->isVisible(); }));

    auto* browser = browserIn (window);
    EXPECT_EQ (browser->getParentComponent(), &window);
    // The browser is a child of the window and covers all of it, not of the panel.
    EXPECT_EQ (browser->getBounds(), window.getLocalBounds());
    EXPECT_TRUE (browser->isAlwaysOnTop());
    EXPECT_EQ (browser->getCurrentCategory(), "Keys");
    // The combo's own popup is not active; the browser opens in its place.
    EXPECT_FALSE (combo.isPopupActive());

    // The panel sits at (300, 40, 400, 30), its combo box at (330, 40, 270, 30) in the
    // window: the box goes to x 330 + (270 - 600) / 2 = 165, below the combo box.
    EXPECT_EQ (browser->getPanelBounds(), juce::Rectangle<int> (165, 70, 600, 400));

    // Hidden and clicked again, the same browser opens once more.
    browser->setVisible (false);
    // A second click shows the hidden browser again and does not make a new one.
    combo.mouseDown (mouseDownAt (combo, { 10, 10 }));
    ASSERT_TRUE (pumpUntil ([browser] { return browser->isVisible(); }));

    // Enabling the browser a second time, while it is already on, still keeps the same browser, as
    // the pointer comparison shows.
    panel->setUseCategoryBrowser (true);
    browser->setVisible (false);
    combo.showPopup();
    EXPECT_EQ (browserIn (window), browser);
    EXPECT_TRUE (browser->isVisible());
}

TEST_F (PresetPanelTest, OpenBrowserFollowsItsWindowWhenResized)
{
    panel->setUseCategoryBrowser (true);
    panel->presetCombo.showPopup();
    auto* browser = browserIn (window);
    ASSERT_NE (browser, nullptr);

    // 518 x 400: the panel at (150, 24, 200, 18), its combo box at (168, 24, 118, 18) in the
    // window; scale 0.5: box 300 x 200 at x 168 + (118 - 300) / 2 = 77, below the combo at y 42.
    window.setSize (518, 400);
    // Setting the editor's bounds runs its layout again, and the open browser resizes to the
    // window's new full size.
    editor->setBounds (window.getLocalBounds());
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 0, 518, 400));
    // Combo bounds are relative to the panel: x 18 is 168 - 150.
    EXPECT_EQ (panel->presetCombo.getBounds(), juce::Rectangle<int> (18, 0, 118, 18));
    EXPECT_EQ (browser->getPanelBounds(), juce::Rectangle<int> (77, 42, 300, 200));
    // The category buttons scale with the box as well; at scale 0.5 the first one is 60 wide.
    EXPECT_EQ (categoryButtons (*browser)[0]->getWidth(), 60);
}

//==============================================================================
TEST_F (PresetPanelTest, DialogsAskForPresetFilesInTheDocumentsFolder)
{
    // HOME is pointed at a folder of the test's own so the documents folder is predictable, and it
    // is put back after the three clicks.
    const auto home = folder.getChildFile ("home");
    const auto documents = home.getChildFile ("Documents");
    ASSERT_TRUE (documents.createDirectory());
    const juce::String oldHome (std::getenv ("HOME"));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    panel->saveButton.onClick();
    panel->loadButton.onClick();
    // Deleting the folder before the third click covers the case where no documents folder exists.
    // startLocation is then a default File.
    ASSERT_TRUE (documents.deleteRecursively());
    panel->saveButton.onClick();
    setenv ("HOME", oldHome.toRawUTF8(), 1);

    // Each click records one dialog and leaves it unanswered, because choose is never called.
    ASSERT_EQ (dialogs.size(), 3u);
    EXPECT_EQ (dialogs[0].title, "Save Preset");
    EXPECT_EQ (dialogs[0].flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);
    // The flags are also pinned as a number, so a change in the combination or in JUCE's values
    // shows up here.
    EXPECT_EQ (dialogs[0].flags, 6);
    EXPECT_EQ (dialogs[1].title, "Load Preset");
    EXPECT_EQ (dialogs[1].flags, 5);
    for (const auto& dialog : dialogs)
        EXPECT_EQ (dialog.pattern, "*.kvprst");
    EXPECT_EQ (dialogs[0].startLocation, documents);
    EXPECT_EQ (dialogs[1].startLocation, documents);
    EXPECT_EQ (dialogs[2].startLocation, juce::File()); // no documents folder: the dialog's own default
    // No dialog created the missing folder again.
    EXPECT_FALSE (documents.exists());
}

TEST_F (PresetPanelTest, SavingAddsTheExtensionWhereItIsMissing)
{
    // For each case: chosen name, file written, preset name. A non-.kvprst extension is replaced,
    // a missing one is added, an upper-case .KVPRST stays as it is, and pluck.exe.kvprst loses
    // only its last extension for the name.
    const struct { const char* chosen; const char* written; const char* name; } cases[] {
        { "Lead.txt", "Lead.kvprst", "Lead" },
        { "Pad", "Pad.kvprst", "Pad" },
        { "Bass.KVPRST", "Bass.KVPRST", "Bass" },
        { "pluck.exe.kvprst", "pluck.exe.kvprst", "pluck.exe" },
    };

    for (const auto& c : cases)
    {
        saveAs (folder.getChildFile (c.chosen));
        const auto written = folder.getChildFile (c.written);
        EXPECT_TRUE (written.existsAsFile()) << c.chosen;
        EXPECT_EQ (juce::parseXML (written)->getStringAttribute ("presetName"), c.name);
        EXPECT_EQ (manager().getCurrentPreset(), c.name);
        EXPECT_EQ (comboText(), c.name);
    }
    EXPECT_FALSE (folder.getChildFile ("Lead.txt").exists());
    // Four files means exactly one per case, with Lead.txt never written.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 4);
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetPanelTest, SavedPresetLoadsBackTheSameParameters)
{
    setParameter ("op_4_ratio", 14.0f);
    setParameter ("chorus_mix", 0.61f);
    setParameter ("mode", 1.0f);
    // The whole parameter state is captured as XML before saving, so every parameter can be
    // compared after the round trip.
    const auto edited = stateText();
    saveAs (folder.getChildFile ("Round Trip"));

    manager().loadPreset ("Kick");
    // Loading Kick must move op_4_ratio; otherwise the round trip would prove nothing.
    ASSERT_NE (parameterValue ("op_4_ratio"), 14.0f);

    loadFrom (folder.getChildFile ("Round Trip.kvprst"));
    EXPECT_EQ (parameterValue ("op_4_ratio"), 14.0f);
    // 0.61 uses a float comparison because it may not come back bit for bit; 14 and 1 are compared
    // exactly.
    EXPECT_FLOAT_EQ (parameterValue ("chorus_mix"), 0.61f);
    EXPECT_EQ (parameterValue ("mode"), 1.0f);
    EXPECT_EQ (manager().getCurrentPreset(), "Round Trip");
    EXPECT_FALSE (manager().isDirty());
    EXPECT_EQ (comboText(), "Round Trip");
    // Round Trip is not a list name, so no combo item is selected.
    EXPECT_EQ (selectedId(), 0);

    // Every parameter is back, not only the three edited.
    auto restored = processor.valueTreeState.copyState();
    auto expected = juce::ValueTree::fromXml (edited);
    // Each child of the saved XML is matched by id in the restored tree, and their value strings
    // are compared.
    for (const auto& child : expected)
    {
        const auto id = child.getProperty ("id").toString();
        EXPECT_EQ (restored.getChildWithProperty ("id", id).getProperty ("value").toString(),
                   child.getProperty ("value").toString()) << id;
    }
}

TEST_F (PresetPanelTest, OverwritingAsksFirstAndARefusalKeepsTheOldFile)
{
    const auto existing = folder.getChildFile ("Lead.kvprst");
    // The file holds text that is not a preset. Its bytes are kept to check that a refusal leaves
    // it unchanged.
    ASSERT_TRUE (existing.replaceWithText ("the user's earlier preset\r\n"));
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE (existing.loadFileAsData (oldBytes));

    setParameter ("op_4_ratio", 14.0f);
    stateText();
    const auto before = visibleState();

    saveAs (folder.getChildFile ("Lead.txt")); // becomes Lead.kvprst, which exists
    ASSERT_EQ (questions.size(), 1);
    // The question's title is Replace Preset?, its message starts with the quoted file name, and
    // its confirm text is Replace.
    EXPECT_TRUE (questions[0].startsWith ("Replace Preset?|\"Lead.kvprst\" already exists")) << questions[0];
    EXPECT_TRUE (questions[0].endsWith ("|Replace"));
    // The save waits for the answer, so nothing has changed yet.
    EXPECT_EQ (visibleState(), before); // nothing happens while the question is open

    answer (false);
    juce::MemoryBlock afterRefusal;
    ASSERT_TRUE (existing.loadFileAsData (afterRefusal));
    EXPECT_EQ (afterRefusal, oldBytes);
    EXPECT_EQ (visibleState(), before);
    // Only the old file remains: no Lead.txt and nothing else left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // Choosing the existing .kvprst file itself still asks first, which makes the second question.
    saveAs (existing);
    answer (true);
    EXPECT_EQ (juce::parseXML (existing)->getStringAttribute ("presetName"), "Lead");
    EXPECT_EQ (manager().getCurrentPreset(), "Lead");
    EXPECT_EQ (comboText(), "Lead");
    EXPECT_EQ (questions.size(), 2);
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (PresetPanelTest, CancelledDialogsChangeNothing)
{
    setParameter ("op_4_ratio", 14.0f);
    stateText();
    const auto before = visibleState();

    // An empty File is how a cancelled dialog answers. Neither call may ask a question, tell the
    // user anything, or write a file.
    saveAs (juce::File());
    loadFrom (juce::File());

    EXPECT_EQ (visibleState(), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_TRUE (messages.isEmpty());
}

// A save the folder refuses is reported, and no name, list entry or flag moves.
class RefusedSave : public PresetPanelTest
{
protected:
    void expectReportedAndNothingChanged (const juce::File& target)
    {
        // Starting from Kick with an edit means a refused save must keep the star, the Kick name
        // in the combo, and the tree's presetName.
        manager().loadPreset ("Kick");
        setParameter ("op_4_ratio", 14.0f);
        stateText();
        const auto before = visibleState();
        const auto treeName = processor.valueTreeState.state.getProperty ("presetName").toString();

        saveAs (target);

        ASSERT_EQ (messages.size(), 1) << target.getFullPathName();
        EXPECT_TRUE (messages[0].startsWith ("Preset Not Saved|")) << messages[0];
        // The message names the path with the .kvprst extension, which is the file the save would
        // have written.
        EXPECT_TRUE (messages[0].contains (target.withFileExtension (".kvprst").getFullPathName())) << messages[0];
        EXPECT_EQ (visibleState(), before);
        EXPECT_EQ (processor.valueTreeState.state.getProperty ("presetName").toString(), treeName);
        EXPECT_EQ (comboText(), "Kick*");
        EXPECT_FALSE (target.withFileExtension (".kvprst").existsAsFile());
        // Cleared so the next call again expects exactly one message.
        messages.clear();
    }
};

TEST_F (RefusedSave, UnwritablePathsAreReported)
{
    // Four refusals: a parent that is a file, a parent that does not exist, a name whose .kvprst
    // form is a folder with content, and an empty folder under the final name, which must survive.
    const auto aFile = folder.getChildFile ("not a folder");
    ASSERT_TRUE (aFile.replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("Taken.kvprst").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Empty.kvprst").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Taken.kvprst").getChildFile ("inside").replaceWithText ("x"));

    expectReportedAndNothingChanged (aFile.getChildFile ("Lead.kvprst"));
    expectReportedAndNothingChanged (folder.getChildFile ("missing folder").getChildFile ("Pad"));
    expectReportedAndNothingChanged (folder.getChildFile ("Taken")); // the name is a folder
    expectReportedAndNothingChanged (folder.getChildFile ("Empty.kvprst")); // even an empty one stays
    EXPECT_TRUE (folder.getChildFile ("Empty.kvprst").isDirectory());
    EXPECT_TRUE (questions.isEmpty());
}

TEST_F (RefusedSave, ReadOnlyFolderIsReported)
{
    const auto locked = folder.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    // WriteProtection holds for this scope. When holds() is false, the process can still write
    // into the folder, so the test cannot observe a refusal and is skipped.
    const WriteProtection readOnly (locked);
    if (! readOnly.holds())
        GTEST_SKIP() << "this file system lets the process write into a read-only folder";

    expectReportedAndNothingChanged (locked.getChildFile ("Lead"));
}

TEST_F (PresetPanelTest, FilesThatAreNoPresetsAreReportedWithNothingChanged)
{
    const auto notes = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("shopping list"));
    const auto other = folder.getChildFile ("Other Root.kvprst");
    // Three files that exist but are not presets: plain text, XML whose root is Preset, and a
    // Parameters root with the value nan.
    ASSERT_TRUE (other.replaceWithText (R"(<?xml version="1.0"?><Preset><PARAM id="op_1_ratio" value="3.0"/></Preset>)"));
    const auto hostile = folder.getChildFile ("Hostile.kvprst");
    ASSERT_TRUE (hostile.replaceWithText (R"(<Parameters><PARAM id="op_1_ratio" value="nan"/></Parameters>)"));

    manager().loadPreset ("Kick");
    setParameter ("op_4_ratio", 14.0f);
    stateText();
    const auto before = visibleState();

    // A file that does not exist and the folder itself are added to the list. Each must give
    // exactly one message starting with the quoted file name and leave the visible state as it
    // was.
    for (const auto& file : { notes, other, hostile, folder.getChildFile ("Missing.kvprst"), folder })
    {
        loadFrom (file);
        ASSERT_EQ (messages.size(), 1) << file.getFullPathName();
        EXPECT_TRUE (messages[0].startsWith ("Preset Not Loaded|\"" + file.getFileName() + "\"")) << messages[0];
        EXPECT_EQ (visibleState(), before) << file.getFullPathName();
        messages.clear();
    }
}
} // namespace
