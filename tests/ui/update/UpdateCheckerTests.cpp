#include "tests/ui/UiTestSupport.h"
#include "tests/ui/update/LocalUpdateServer.h"
#include "ui/looks/UpdateCheckerLookAndFeel.h"
#include "ui/update/UpdateChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
using quor::UpdateChecker;

class UpdateCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    // Runs the message loop until the version request is over and its posted call
    // has been delivered.
    static void finishCheck (const UpdateChecker& checker)
    {
        for (int i = 0; i < 2000 && checker.isChecking(); ++i)
            UiTest::runMessagesFor (10);
        EXPECT_FALSE (checker.isChecking());
        UiTest::runMessagesFor (100);
    }

    LocalUpdateServer& server = LocalUpdateServer::shared();
};

TEST_F (UpdateCheckerTest, ShowsItselfForAnyReplyButItsOwnVersion)
{
    struct Case { juce::String service; bool shown; };
    for (const auto& c : { Case { server.address ("current"), false }, { server.address ("current-line-break"), true },
                           { server.address ("newer"), true }, { server.address ("older"), true },
                           { server.address ("missing"), false }, { LocalUpdateServer::refusingAddress(), false },
                           { server.address ("cut-off"), false }, { server.address ("long"), true } })
    {
        UpdateChecker checker ("Kelvra", true, c.service);
        EXPECT_FALSE (checker.isVisible());
        finishCheck (checker);
        EXPECT_EQ (checker.isVisible(), c.shown) << c.service;
    }
}

TEST_F (UpdateCheckerTest, StaysHiddenWhileTheServerHangsAndStopsAtOnce)
{
    const auto before = server.requests ("hang").size();
    auto checker = std::make_unique<UpdateChecker> ("Kelvra", true, server.address ("hang"));
    for (int i = 0; i < 250 && server.requests ("hang").size() == before; ++i)
        UiTest::runMessagesFor (20);
    ASSERT_EQ (server.requests ("hang").size(), before + 1);
    UiTest::runMessagesFor (200);
    EXPECT_FALSE (checker->isVisible());
    EXPECT_TRUE (checker->isChecking());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, LocalUpdateServer::millisecondsToEndACancelledRequest());
}

TEST_F (UpdateCheckerTest, WithoutTheCheckItAsksNothingAndStaysHidden)
{
    const auto before = server.requests ("newer").size();
    UpdateChecker checker ("Kelvra", false, server.address ("newer"));
    EXPECT_FALSE (checker.isChecking());
    UiTest::runMessagesFor (300);
    EXPECT_FALSE (checker.isVisible());
    EXPECT_EQ (server.requests ("newer").size(), before);
}

TEST_F (UpdateCheckerTest, AReplyAfterTheBoxIsGoneIsDropped)
{
    // The box lives in storage of the test's own, so that what happens to it after it
    // is gone shows: nothing may touch those bytes again.
    alignas (UpdateChecker) unsigned char storage[sizeof (UpdateChecker)];
    auto* checker = new (storage) UpdateChecker ("Kelvra", true, server.address ("newer"));
    for (int i = 0; i < 2000 && checker->isChecking(); ++i)
        juce::Thread::sleep (10); // the reply is posted, not delivered
    ASSERT_FALSE (checker->isChecking());
    EXPECT_FALSE (checker->isVisible());
    checker->~UpdateChecker();
    std::memset (storage, 0xA5, sizeof (storage));

    // Posted after the reply, so delivered after it.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    ASSERT_TRUE (UiTest::pumpUntil ([delivered] { return *delivered; }));
    EXPECT_TRUE (std::all_of (std::begin (storage), std::end (storage), [] (unsigned char b) { return b == 0xA5; }));
}

TEST_F (UpdateCheckerTest, ButtonsCancelAndDownloadUnderTheMessage)
{
    UpdateChecker checker ("Kelvra", false, server.address ("newer"));
    auto* cancel = dynamic_cast<juce::TextButton*> (checker.getButton (0));
    auto* download = dynamic_cast<juce::TextButton*> (checker.getButton (1));
    auto* label = dynamic_cast<juce::Label*> (checker.getComponent (0));
    ASSERT_TRUE (cancel != nullptr && download != nullptr && label != nullptr);
    EXPECT_EQ (cancel->getButtonText(), "Cancel");
    EXPECT_EQ (download->getButtonText(), "Download");
    EXPECT_EQ (label->getText(), "A new version is available!");
    EXPECT_EQ (label->getName(), "UpdateLabel");

    const auto cancelColour = cancel->findColour (juce::TextButton::buttonColourId);
    EXPECT_EQ (download->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFFF8726));
    checker.setDownloadButtonColour (juce::Colours::green);
    EXPECT_EQ (download->findColour (juce::TextButton::buttonColourId), juce::Colours::green);
    EXPECT_EQ (cancel->findColour (juce::TextButton::buttonColourId), cancelColour);

    checker.setVisible (true);
    cancel->triggerClick();
    UiTest::runMessagesFor (50);
    EXPECT_FALSE (checker.isVisible());
}

// The box as the editor shows it: 200 x 60 in its own look, drawn to a picture.
TEST_F (UpdateCheckerTest, DrawsItsMessageAndButtonsInItsLook)
{
    UiTest::DefaultLook<> defaultLook;
    UpdateCheckerLookAndFeel look;
    UpdateChecker checker ("Kelvra", false, server.address ("newer"));
    checker.setLookAndFeel (&look);
    checker.setDownloadButtonColour (look.accentColour);
    checker.setBounds (0, 0, 200, 60);
    checker.setVisible (true);

    const auto picture = checker.createComponentSnapshot (checker.getLocalBounds(), true, 2.0f);
    juce::File (KELVRA_TEST_PICTURES).createDirectory();
    juce::FileOutputStream out (juce::File (KELVRA_TEST_PICTURES).getChildFile ("update-checker.png"));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (picture, out);

    // The panel's colour at the top, the accent on "Download" and not on "Cancel".
    const auto top = picture.getPixelAt (200, 0); // the gradient starts there
    EXPECT_NEAR (top.getRed(), 0x2D, 1);
    EXPECT_NEAR (top.getGreen(), 0x36, 1);
    EXPECT_NEAR (top.getBlue(), 0x3E, 1);
    const auto insideButton = [&picture] (juce::Component* button)
    {
        const auto bounds = button->getBounds() * 2;
        return picture.getPixelAt (bounds.getX() + 6, bounds.getCentreY());
    };
    EXPECT_EQ (insideButton (checker.getButton (1)), look.accentColour);
    EXPECT_NE (insideButton (checker.getButton (0)), look.accentColour);
    checker.setLookAndFeel (nullptr);
}

class UpdateCheckerDownload : public UpdateCheckerTest
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kelvra-update-" + juce::Uuid().toString());
    juce::File target = folder.getChildFile ("Kelvra.zip");
};

TEST_F (UpdateCheckerDownload, ASuccessHidesTheBoxAndAFailureKeepsItAndTheFile)
{
    const juce::String previous ("the previous download");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (target.replaceWithText (previous));

    // No archive, one over the size limit, one still arriving at the deadline.
    struct Failure { const char* scenario; quor::DownloadLimits limits; };
    for (const auto& c : { Failure { "missing", {} }, { "newer", { .maxBytes = 1000 } },
                           { "slow-drip", { .deadlineMs = 500 } } })
    {
        UpdateChecker failing ("Kelvra", false, server.address (c.scenario));
        failing.downloadLimits = c.limits;
        failing.setVisible (true);
        failing.downloadUpdateTo (target);
        EXPECT_TRUE (failing.isVisible()) << c.scenario;
        EXPECT_EQ (target.loadFileAsString(), previous) << c.scenario;
    }

    UpdateChecker working ("Kelvra", false, server.address ("newer"));
    working.setVisible (true);
    working.downloadUpdateTo (target);
    EXPECT_FALSE (working.isVisible());
    juce::MemoryBlock written;
    target.loadFileAsData (written);
    EXPECT_EQ (written, LocalUpdateServer::archive());
    UiTest::runMessagesFor (100); // the confirmation opens
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    UiTest::runMessagesFor (50);
}
} // namespace
