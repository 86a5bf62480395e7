// Run under a real X server: the panel's own dialogs, JUCE's own file chooser (whatever
// the desktop has installed) and alert windows, open without blocking and are answered
// here the way a person would.
#include "PresetUiTestSupport.h"

#include <cstdlib>

namespace
{
using namespace PresetUi;

juce::Component* modal() { return juce::Component::getCurrentlyModalComponent(); }

// Yields null both when nothing is modal and when the modal component is of another type, because
// dynamic_cast returns null on a mismatch; callers use that to tell an alert window from a file
// dialog.
template <typename T>
T* modalOfType()
{
    return dynamic_cast<T*> (modal());
}

class PresetDialogTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        useEmbeddedFont();
        // Must take effect before any chooser has opened, as the failure message says. Every later
        // lookup of a FileChooserDialogBox among the modal components depends on JUCE's own
        // chooser being the one used.
        ASSERT_TRUE (UiTest::useJuceFileChoosers (folder.getChildFile ("empty-path")))
            << "a file chooser looked for the desktop's own dialog before";

        // The documents folder of a home of the test's own.
        oldHome = std::getenv ("HOME");
        // HOME is replaced before the panel is built, so the documents folder JUCE derives from it
        // is the fixture's own Documents folder, which the next assertion confirms. The old value
        // is kept so TearDown can put it back.
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (documents.createDirectory());
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), documents);

        panel = std::make_unique<quor::PresetPanel> (manager());
    }

    void TearDown() override
    {
        panel.reset();
        // Destroying the panel closes any dialog it left open. Pumping the message loop for up to
        // 2000 ms lets that close finish before HOME is restored.
        pumpUntil ([] { return modal() == nullptr; }, 2000);
        // If HOME was empty or unset at the start, the test's own HOME stays in place.
        if (oldHome.isNotEmpty())
            setenv ("HOME", oldHome.toRawUTF8(), 1);
        PresetFixture::TearDown();
    }

    // Presses the button of the open modal window that carries this text.
    static void press (const juce::String& text)
    {
        auto* window = modal();
        ASSERT_NE (window, nullptr);
        auto* button = findButton (*window, text);
        ASSERT_NE (button, nullptr) << text << " in " << window->getName();
        button->triggerClick();
    }

    // The file dialog that is open, after checking what it shows.
    juce::FileBrowserComponent& openFileDialog (const juce::String& title)
    {
        auto* box = modalOfType<juce::FileChooserDialogBox>();
        EXPECT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), title);
        EXPECT_TRUE (box->isOnDesktop());
        EXPECT_TRUE (box->isShowing());
        // The first FileBrowserComponent inside the box is used. Its root equal to the documents
        // folder is what shows that the dialog started there.
        auto& browser = *findAll<juce::FileBrowserComponent> (*box).front();
        EXPECT_EQ (browser.getRoot(), documents);
        return browser;
    }

    juce::AlertWindow* waitForAlert (const juce::String& title)
    {
        // The alert opens asynchronously after the button press, so the loop is pumped until one
        // is modal. A timeout falls through to the null check below, which reports the title.
        pumpUntil ([] { return modalOfType<juce::AlertWindow>() != nullptr; });
        auto* alert = modalOfType<juce::AlertWindow>();
        EXPECT_NE (alert, nullptr) << title;
        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getName(), title);
            EXPECT_TRUE (alert->isShowing());
        }
        return alert;
    }

    juce::String oldHome;
    juce::File documents { folder.getChildFile ("Documents") };
    std::unique_ptr<quor::PresetPanel> panel;
};

TEST_F (PresetDialogTest, SaveDialogOpensWithoutBlockingAndSavesTheTypedName)
{
    // onClick must return before any answer is given; if the dialog ran modally, the test would
    // stop here.
    panel->saveButton.onClick();

    // The click has returned and the dialog is open, waiting for the person.
    auto& browser = openFileDialog ("Save Preset");
    EXPECT_TRUE (browser.isSaveMode());
    EXPECT_TRUE (manager().getCurrentPreset() == "Initial_Preset");

    // Only the base name is typed; the check below expects the .kvprst extension to be added by
    // the save.
    browser.setFileName ("Lead");
    press ("Save");

    const auto saved = documents.getChildFile ("Lead.kvprst");
    // The save finishes asynchronously after the press, so the test pumps until the file appears.
    ASSERT_TRUE (pumpUntil ([&saved] { return saved.existsAsFile(); }));
    EXPECT_TRUE (pumpUntil ([] { return modal() == nullptr; }));
    EXPECT_EQ (manager().getCurrentPreset(), "Lead");
    EXPECT_EQ (panel->presetCombo.getText(), "Lead");
}

TEST_F (PresetDialogTest, LoadDialogOpensAndLoadsTheChosenFile)
{
    setParameter ("op_4_ratio", 14.0f);
    ASSERT_TRUE (manager().savePreset (documents.getChildFile ("Bright.kvprst")));
    // Loading Kick first makes the later switch to Bright observable, both in the preset name and
    // in op_4_ratio.
    manager().loadPreset ("Kick");

    panel->loadButton.onClick();
    auto& browser = openFileDialog ("Load Preset");
    EXPECT_FALSE (browser.isSaveMode());

    browser.setFileName ("Bright.kvprst");
    press ("Open");

    ASSERT_TRUE (pumpUntil ([this] { return manager().getCurrentPreset() == "Bright"; }));
    EXPECT_EQ (parameterValue ("op_4_ratio"), 14.0f);
    EXPECT_TRUE (pumpUntil ([] { return modal() == nullptr; }));
}

TEST_F (PresetDialogTest, CancelledOrAbandonedDialogsChangeNothing)
{
    const auto before = stateText();

    panel->loadButton.onClick();
    openFileDialog ("Load Preset");
    press ("Cancel");
    EXPECT_TRUE (pumpUntil ([] { return modal() == nullptr; }));

    // A dialog still open when the panel goes closes with it.
    panel->saveButton.onClick();
    openFileDialog ("Save Preset");
    // Destroying the panel while its save dialog is open must close the dialog, without writing a
    // file or changing any state.
    panel.reset();
    EXPECT_TRUE (pumpUntil ([] { return modal() == nullptr; }));

    EXPECT_EQ (stateText(), before);
    EXPECT_EQ (manager().getCurrentPreset(), "Initial_Preset");
    // The documents folder is still empty, so neither dialog wrote anything.
    EXPECT_EQ (documents.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetDialogTest, OverwriteIsAskedInAnAlertWindow)
{
    const auto existing = documents.getChildFile ("Lead.kvprst");
    ASSERT_TRUE (existing.replaceWithText ("the user's earlier preset\r\n"));

    const auto saveOverIt = [this]
    {
        panel->saveButton.onClick();
        // Typing Lead.txt: the save turns it into Lead.kvprst, which already exists, so an
        // overwrite question is expected each time.
        openFileDialog ("Save Preset").setFileName ("Lead.txt");
        press ("Save");
    };

    saveOverIt();
    ASSERT_NE (waitForAlert ("Replace Preset?"), nullptr);
    press ("Cancel");
    EXPECT_TRUE (pumpUntil ([] { return modal() == nullptr; }));
    EXPECT_EQ (existing.loadFileAsString(), "the user's earlier preset\r\n");
    EXPECT_EQ (manager().getCurrentPreset(), "Initial_Preset");

    saveOverIt();
    ASSERT_NE (waitForAlert ("Replace Preset?"), nullptr);
    press ("Replace");
    ASSERT_TRUE (pumpUntil ([this] { return manager().getCurrentPreset() == "Lead"; }));
    // After Replace, the existing file is rewritten as a preset named Lead, and no Lead.txt is
    // created beside it.
    EXPECT_EQ (juce::parseXML (existing)->getStringAttribute ("presetName"), "Lead");
    EXPECT_FALSE (documents.getChildFile ("Lead.txt").exists());
}

TEST_F (PresetDialogTest, FailuresAreToldInAnAlertWindow)
{
    const auto notAPreset = documents.getChildFile ("notes.txt");
    ASSERT_TRUE (notAPreset.replaceWithText ("shopping list"));
    const auto before = stateText();

    // Each case gives the file handed to the panel and the alert title expected: a folder that
    // does not exist, for a save, and a text file that holds no preset, for a load.
    const struct { bool save; juce::File chosen; const char* title; } cases[] {
        { true, documents.getChildFile ("missing folder").getChildFile ("Pad"), "Preset Not Saved" },
        { false, notAPreset, "Preset Not Loaded" },
    };

    for (const auto& c : cases)
    {
        // The file chooser's result stands in for the person's choice.
        panel->chooseFile = [&c] (const quor::PresetPanel::FileDialog&, std::function<void (const juce::File&)> done)
        {
            done (c.chosen);
        };
        (c.save ? panel->saveButton : panel->loadButton).onClick();

        // Once the alert is dismissed, both the state and the current preset must match what they
        // were before the loop, for each case.
        ASSERT_NE (waitForAlert (c.title), nullptr);
        press ("OK");
        EXPECT_TRUE (pumpUntil ([] { return modal() == nullptr; })) << c.title;
        EXPECT_EQ (stateText(), before) << c.title;
        EXPECT_EQ (manager().getCurrentPreset(), "Initial_Preset");
    }
}
} // namespace
