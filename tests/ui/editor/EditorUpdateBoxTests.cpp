/*
 * Drives the editor's update checker against a shared local update server, with the scenario
 * chosen by the address the editor is given. ScopedServiceAddress sets the static
 * updateServiceAddress for editors made while it lives and puts back the earlier value when it
 * ends, so it must exist before the OpenEditor. The tests check that a newer version shows the box
 * with its download button and panel, that the same version or a hanging server keep it hidden,
 * and that closing the editor ends a pending request or download quickly.
 */
#include "tests/ui/editor/EditorTestSupport.h"
#include "tests/ui/update/LocalUpdateServer.h"

#include <gtest/gtest.h>

namespace
{
// Editors made inside ask this address for the version.
struct ScopedServiceAddress
{
    explicit ScopedServiceAddress (const juce::String& address) { KelvraAudioProcessorEditor::updateServiceAddress = address; }
    ~ScopedServiceAddress() { KelvraAudioProcessorEditor::updateServiceAddress = previous; }
    // Member initialisers run before the constructor body, so this holds the value from before the
    // change.
    const juce::String previous = KelvraAudioProcessorEditor::updateServiceAddress;
};
} // namespace

TEST (EditorUpdateBox, ANewerVersionShowsTheBoxInTheEditor)
{
    auto& server = LocalUpdateServer::shared();
    ASSERT_TRUE (server.isRunning());
    ScopedServiceAddress address (server.address ("newer"));

    EditorTest::OpenEditor open;
    auto& box = open.editor->updateChecker;
    // Waits up to 10 seconds for the server's answer to make the box visible.
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return box.isVisible(); }, 10000));
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (10, 595, 200, 60));
    auto* download = dynamic_cast<juce::TextButton*> (box.getButton (1));
    ASSERT_NE (download, nullptr);
    EXPECT_EQ (download->getButtonText(), "Download");
    // The download button takes the editor look-and-feel's accent colour.
    EXPECT_EQ (download->findColour (juce::TextButton::buttonColourId), open.editor->customLookAndFeel.accentColour);

    const auto picture = open.picture();
    EXPECT_TRUE (UiTest::writePng (picture, UiTest::pictureFolder().getChildFile ("editor-with-update-box.png")));
    // Sampled 3 pixels below the box's top edge, in the middle, with a tolerance of 3 per channel.
    const auto top = picture.getPixelAt (box.getX() + 100, box.getY() + 3);
    const juce::Colour panel (0xFF2D363E);
    EXPECT_NEAR (top.getRed(), panel.getRed(), 3) << "the box's panel colour at its top";
    EXPECT_NEAR (top.getGreen(), panel.getGreen(), 3);
    EXPECT_NEAR (top.getBlue(), panel.getBlue(), 3);
}

TEST (EditorUpdateBox, ItsOwnVersionAndAHangingServerKeepItHiddenAndTheEditorCloses)
{
    auto& server = LocalUpdateServer::shared();
    ASSERT_TRUE (server.isRunning());
    for (const auto* scenario : { "current", "hang" })
    {
        ScopedServiceAddress address (server.address (scenario));
        auto open = std::make_unique<EditorTest::OpenEditor>();
        // Half a second is enough for a reply to arrive.
        UiTest::runMessagesFor (500);
        EXPECT_FALSE (open->editor->updateChecker.isVisible()) << scenario;

        // Closing while the request hangs stops it within the checker's wait.
        const auto closing = juce::Time::getMillisecondCounter();
        // Destroys the editor and then releases the processor; this must finish under 4 seconds
        // even while the request hangs.
        open.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - closing, 4000u) << scenario;
    }
}

// The box in the editor during a download, then the editor closed while it runs: the
// transfer's thread ends well within its wait (a thread stopped by force at the end of
// the wait would take all of it), leaving the file as it was and no temporary file.
TEST (EditorUpdateBox, ClosingTheEditorDuringADownloadEndsIt)
{
    auto& server = LocalUpdateServer::shared();
    ASSERT_TRUE (server.isRunning());
    ScopedServiceAddress address (server.address ("trickle"));
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kelvra-editor-download-" + juce::Uuid().toString());
    const auto target = folder.getChildFile ("Kelvra.zip");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (target.replaceWithText ("the previous download"));

    auto open = std::make_unique<EditorTest::OpenEditor>();
    auto& box = open->editor->updateChecker;
    box.setVisible (true);
    box.downloadUpdateTo (target);
    // Waits up to 20 seconds for more than a fifth of the file, so part of the bar is filled.
    ASSERT_TRUE (UiTest::pumpUntil ([&box] { return box.getProgress() > 0.2; }, 20000));
    UiTest::runMessagesFor (500); // the bar catches up with the progress

    const auto picture = open->picture();
    EXPECT_EQ (UiTest::writePicture (picture, UiTest::pictureFolder().getChildFile ("editor-update-box-downloading.png"),
                                     1036, 665), "");
    // The bar's bounds are relative to the box, so adding the box's position gives editor
    // coordinates.
    const auto bar = box.getComponent (1)->getBounds() + box.getPosition();
    // A tenth of the way in and one pixel below the top lies inside the filled part once progress
    // is past 20 %.
    EXPECT_EQ (picture.getPixelAt (bar.getX() + bar.getWidth() / 10, bar.getY() + 1), open->editor->customLookAndFeel.accentColour)
        << "the bar's fill in the accent";

    const auto closing = juce::Time::getMillisecondCounterHiRes();
    open.reset();
    // Well under the stop timeout, so the thread ended on its own.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - closing, 0.75 * quor::UpdateDownload::stopTimeoutMs);
    EXPECT_EQ (target.loadFileAsString(), "the previous download");
    // Only Kelvra.zip is left in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "a temporary file stayed";
    folder.deleteRecursively();
}
