// The update box's save dialog as the desktop shows it: zenity, here a stand-in that
// notes how it was asked and answers as the test tells it. A binary of its own, since
// JUCE looks for the desktop's dialog once per process.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/update/LocalUpdateServer.h"
#include "ui/update/UpdateChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using quor::UpdateChecker;

// A zenity that writes its working folder and its arguments, one a line, to a file
// (whole or not at all: written beside it, then renamed), then prints the answer it
// is given (a chosen file), or ends with 1 (cancelled) when there is none; and a
// `which` that finds only what lies beside it.
class StandInZenity
{
public:
    explicit StandInZenity (const juce::File& folderToUse) : folder (folderToUse)
    {
        folder.createDirectory();
        write ("which", "#!/bin/sh\n[ -x \"${0%/*}/$1\" ]\n");
        write ("zenity", "#!/bin/sh\n"
                         "{ pwd; for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; } > \"$KELVRA_DIALOG_CALL.part\"\n"
                         "/bin/mv -f \"$KELVRA_DIALOG_CALL.part\" \"$KELVRA_DIALOG_CALL\"\n"
                         "[ -n \"$KELVRA_DIALOG_ANSWER\" ] || exit 1\n"
                         "printf '%s\\n' \"$KELVRA_DIALOG_ANSWER\"\n");
        setenv ("KELVRA_DIALOG_CALL", call().getFullPathName().toRawUTF8(), 1);
    }

    ~StandInZenity()
    {
        unsetenv ("KELVRA_DIALOG_CALL");
        unsetenv ("KELVRA_DIALOG_ANSWER");
    }

    void answer (const juce::File& chosen) { setenv ("KELVRA_DIALOG_ANSWER", chosen.getFullPathName().toRawUTF8(), 1); }
    void cancel() { unsetenv ("KELVRA_DIALOG_ANSWER"); }

    // The working folder first, then the arguments; empty until the dialog has run.
    juce::StringArray lastCall() const { return juce::StringArray::fromLines (call().loadFileAsString().trimEnd()); }
    bool hasRun() const { return call().existsAsFile(); }

    const juce::File folder;

private:
    juce::File call() const { return folder.getChildFile ("call.txt"); }

    void write (const char* name, const char* script)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (script, false, false, "\n");
        file.setExecutePermission (true);
    }
};

juce::Component* modal() { return juce::Component::getCurrentlyModalComponent(); }

class UpdateSaveDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (desktop.createDirectory());
        oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDesktopDirectory), desktop);

        path = std::make_unique<UiTest::ScopedPath> (zenity.folder);
        ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable()) << "a file chooser looked for zenity before";

        checker = std::make_unique<UpdateChecker> ("Kelvra", false, server.address ("save-dialog"));
        checker->setVisible (true);
    }

    void TearDown() override
    {
        checker.reset();
        // An alert still open goes, and its window is deleted, before JUCE shuts down.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        UiTest::pumpUntil ([] { return juce::Desktop::getInstance().getNumComponents() == 0; }, 2000);
        path.reset();
        setenv ("HOME", oldHome.toRawUTF8(), 1);
        workingFolder.setAsCurrentWorkingDirectory();   // the dialog moves it to its start folder
        folder.deleteRecursively();
    }

    // Clicks "Download" and waits until the dialog has been asked.
    void download()
    {
        auto* button = dynamic_cast<juce::Button*> (checker->getButton (1));
        ASSERT_NE (button, nullptr);
        ASSERT_EQ (button->getButtonText(), "Download");
        button->triggerClick();
        ASSERT_TRUE (UiTest::pumpUntil ([this] { return zenity.hasRun(); })) << "no dialog";
    }

    LocalUpdateServer& server = LocalUpdateServer::shared();
    const juce::File workingFolder = juce::File::getCurrentWorkingDirectory();
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("kelvra-save-dialog-" + juce::Uuid().toString());
    const juce::File home = folder.getChildFile ("home"), desktop = home.getChildFile ("Desktop");
    StandInZenity zenity { folder.getChildFile ("bin") };
    juce::String oldHome;
    std::unique_ptr<UiTest::ScopedPath> path;
    std::unique_ptr<UpdateChecker> checker;
};

TEST_F (UpdateSaveDialog, AsksUnderItsTitleForAZipNamedAfterTheProductOnTheDesktop)
{
    zenity.cancel();
    download();
    const auto call = zenity.lastCall();
    ASSERT_FALSE (call.isEmpty());
    EXPECT_EQ (juce::File (call[0]), desktop) << "starts in the desktop folder";

    const juce::StringArray arguments (call.begin() + 1, call.size() - 1);
    for (const auto* expected : { "--file-selection", "--save", "--title=Choose a location to save the update",
                                  "--file-filter=*.zip", "--filename=Kelvra.zip" })
        EXPECT_TRUE (arguments.contains (expected)) << expected << " in " << arguments.joinIntoString (" ");
    EXPECT_FALSE (arguments.contains ("--confirm-overwrite")) << "no question before an existing file is replaced";
}

TEST_F (UpdateSaveDialog, ACancelledDialogLeavesTheBoxAndDownloadsNothing)
{
    const auto before = server.requests ("save-dialog").size();
    zenity.cancel();
    download();

    // A download or an alert would follow within moments of the dialog's end.
    UiTest::runMessagesFor (1000);
    EXPECT_TRUE (checker->isVisible());
    EXPECT_EQ (modal(), nullptr);
    EXPECT_EQ (server.requests ("save-dialog").size(), before);
    EXPECT_EQ (desktop.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (UpdateSaveDialog, AChosenFileIsDownloadedAndConfirmedInAnAlert)
{
    const auto chosen = desktop.getChildFile ("Kelvra.zip");
    zenity.answer (chosen);
    download();

    ASSERT_TRUE (UiTest::pumpUntil ([] { return dynamic_cast<juce::AlertWindow*> (modal()) != nullptr; })) << "no alert";
    auto* alert = dynamic_cast<juce::AlertWindow*> (modal());
    EXPECT_EQ (alert->getName(), "Update Downloaded");
    EXPECT_EQ (alert->getDescription(), "Update Downloaded. The update has finished downloading!");
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_TRUE (alert->isShowing());

    EXPECT_FALSE (checker->isVisible());
    juce::MemoryBlock written;
    ASSERT_TRUE (chosen.loadFileAsData (written));
    EXPECT_EQ (written, LocalUpdateServer::archive());
    const auto requests = server.requests ("save-dialog");
    ASSERT_EQ (requests.size(), 1);
    EXPECT_TRUE (requests[0].startsWith ("POST /save-dialog/plugin-files/a/Kelvra-")) << requests[0];
}
} // namespace
