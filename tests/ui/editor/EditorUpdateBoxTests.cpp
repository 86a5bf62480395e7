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
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return box.isVisible(); }, 10000));
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (10, 595, 200, 60));
    auto* download = dynamic_cast<juce::TextButton*> (box.getButton (1));
    ASSERT_NE (download, nullptr);
    EXPECT_EQ (download->getButtonText(), "Download");
    EXPECT_EQ (download->findColour (juce::TextButton::buttonColourId), open.editor->customLookAndFeel.accentColour);

    const auto picture = open.picture();
    EXPECT_TRUE (UiTest::writePng (picture, UiTest::pictureFolder().getChildFile ("editor-with-update-box.png")));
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
        UiTest::runMessagesFor (500);
        EXPECT_FALSE (open->editor->updateChecker.isVisible()) << scenario;

        // Closing while the request hangs stops it within the checker's wait.
        const auto closing = juce::Time::getMillisecondCounter();
        open.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - closing, 4000u) << scenario;
    }
}
