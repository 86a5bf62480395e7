#include "tests/ui/UiTestSupport.h"
#include "tests/ui/update/LocalUpdateServer.h"
#include "ui/Palette.h"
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

// The box placed as the editor places it, in a window of the editor's size, over
// which a failure is told.
class UpdateCheckerDownload : public UpdateCheckerTest
{
protected:
    void SetUp() override
    {
        UpdateCheckerTest::SetUp();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (target.replaceWithText (previous));
        window.setSize (1036, 665);
    }

    void TearDown() override
    {
        checker.reset();
        // An alert still open goes, and its window is deleted, before JUCE shuts down.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        UiTest::runMessagesFor (50);
        folder.deleteRecursively();
    }

    UpdateChecker& makeChecker (const juce::String& scenario, const quor::DownloadLimits& limits = {})
    {
        checker = std::make_unique<UpdateChecker> ("Kelvra", false, server.address (scenario));
        checker->downloadLimits = limits;
        checker->setBounds (10, 595, 200, 60);
        window.addChildComponent (*checker);
        checker->setVisible (true);
        return *checker;
    }

    // Runs the message loop until the download has ended (a generous bound).
    static bool finish (UpdateChecker& box)
    {
        return UiTest::pumpUntil ([&box] { return ! box.isDownloading(); }, 60000);
    }

    bool offersTheDownload() const
    {
        return checker->getComponent (0)->isVisible() && ! checker->getComponent (1)->isVisible()
               && checker->getButton (1)->isEnabled();
    }

    // Only the target is in its folder: no temporary file beside it.
    bool onlyTheTargetIsLeft() const
    {
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kelvra-update-" + juce::Uuid().toString());
    juce::File target = folder.getChildFile ("Kelvra.zip");
    const juce::String previous { "the previous download" };
    juce::Component window;
    std::unique_ptr<UpdateChecker> checker;
};

// Each failure is told over the window with its reason; the box stays, offering the
// download again, and the file stays as it was. "OK" closes the alert.
TEST_F (UpdateCheckerDownload, AFailureSaysWhyInAnAlertAndKeepsTheBoxAndTheFile)
{
    const juce::String prefix ("The update could not be downloaded: ");
    struct Case { const char* scenario; quor::DownloadLimits limits; bool writable; const char* reason; };
    for (const auto& c : { Case { "missing", {}, true, "the server answered with status 404." },
                           { "truncated", {}, true, "the connection was lost after 146.5 KB of 293.0 KB." },
                           { "stall", { .readTimeoutMs = 1000 }, true, "the transfer stalled: nothing arrived for 1 s." },
                           { "newer", { .maxBytes = 1000 }, true, "the file is larger than 1000 bytes." },
                           { "newer", {}, false, "the chosen file could not be written." } })
    {
        auto& box = makeChecker (c.scenario, c.limits);
        box.downloadUpdateTo (c.writable ? target : folder.getChildFile ("missing").getChildFile ("Kelvra.zip"));
        ASSERT_TRUE (finish (box)) << c.scenario;

        auto& alert = box.getFailureBox();
        EXPECT_EQ (alert.getText(), prefix + c.reason) << c.scenario;
        EXPECT_TRUE (alert.isVisible()) << c.scenario;
        EXPECT_EQ (alert.getParentComponent(), &window) << c.scenario;
        EXPECT_EQ (alert.getBounds().getCentre(), window.getLocalBounds().getCentre()) << c.scenario;
        EXPECT_EQ (window.getIndexOfChildComponent (&alert), window.getNumChildComponents() - 1) << "on top";
        EXPECT_TRUE (box.isVisible()) << c.scenario;
        EXPECT_TRUE (offersTheDownload()) << c.scenario;
        EXPECT_EQ (target.loadFileAsString(), previous) << c.scenario;
        EXPECT_TRUE (onlyTheTargetIsLeft()) << c.scenario;

        auto* ok = dynamic_cast<juce::TextButton*> (alert.getButton (0));
        ASSERT_NE (ok, nullptr);
        EXPECT_EQ (ok->getButtonText(), "OK");
        EXPECT_FALSE (ok->getWantsKeyboardFocus());
        EXPECT_FALSE (ok->getMouseClickGrabsKeyboardFocus());
        ok->triggerClick();
        EXPECT_TRUE (UiTest::pumpUntil ([&alert] { return ! alert.isVisible(); })) << c.scenario;
    }
}

// After a failure the user tries again: the alert goes, the download succeeds, is
// confirmed in the "Update Downloaded" alert, and the box hides.
TEST_F (UpdateCheckerDownload, AfterAFailureASuccessIsConfirmedAndHidesTheBox)
{
    auto& box = makeChecker ("newer", { .maxBytes = 1000 });
    box.downloadUpdateTo (target);
    ASSERT_TRUE (finish (box));
    ASSERT_TRUE (box.getFailureBox().isVisible());

    box.downloadLimits = {};
    box.downloadUpdateTo (target);
    EXPECT_FALSE (box.getFailureBox().isVisible()) << "the old failure is not told while trying again";
    ASSERT_TRUE (finish (box));

    ASSERT_TRUE (UiTest::pumpUntil ([] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent()->getName(), "Update Downloaded");
    EXPECT_FALSE (box.isVisible());
    EXPECT_FALSE (box.getFailureBox().isVisible());
    juce::MemoryBlock written;
    target.loadFileAsData (written);
    EXPECT_EQ (written, LocalUpdateServer::archive());
    EXPECT_TRUE (onlyTheTargetIsLeft());
}

// The transfer runs beside the message thread: starting it returns at once, a timer
// keeps firing all through, and the box shows how much has come, of the announced
// length or alone, up to the whole.
TEST_F (UpdateCheckerDownload, TheBoxShowsTheProgressWhileTheMessageThreadRuns)
{
    // The longest wait between its ticks while the download runs (the confirmation
    // that follows opens a window, which takes a while under Wine).
    struct Ticker : juce::Timer
    {
        explicit Ticker (const UpdateChecker& b) : box (b) {}
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (box.isDownloading())
                longestGap = juce::jmax (longestGap, now - last);
            last = now;
        }
        const UpdateChecker& box;
        double last = juce::Time::getMillisecondCounterHiRes(), longestGap = 0.0;
    };

    struct Case { const char* scenario; const char* unit; juce::String finalText; double finalProgress; };
    for (const auto& c : { Case { "steady", " of 293.0 KB", "293.0 KB of 293.0 KB", 1.0 },
                           { "large-unannounced", " received", "18.9 MB received", -1.0 } })
    {
        auto& box = makeChecker (c.scenario);
        Ticker ticker (box);
        ticker.startTimer (20);
        const auto starting = juce::Time::getMillisecondCounterHiRes();
        box.downloadUpdateTo (target);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - starting, 1000.0) << c.scenario << ": starting waited";

        juce::StringArray texts;
        bool showsTheBar = true;
        UiTest::pumpUntil ([&]
        {
            if (box.isDownloading())
            {
                texts.addIfNotAlreadyThere (box.getProgressText());
                showsTheBar = showsTheBar && box.getComponent (1)->isVisible() && ! box.getComponent (0)->isVisible()
                              && ! box.getButton (1)->isEnabled();
            }
            return ! box.isDownloading();
        }, 60000);
        ticker.stopTimer();

        EXPECT_FALSE (box.isDownloading()) << c.scenario;
        EXPECT_LT (ticker.longestGap, 1000.0) << c.scenario << ": the message thread waited";
        EXPECT_TRUE (showsTheBar) << c.scenario;
        EXPECT_GT (texts.size(), 3) << c.scenario << ": " << texts.joinIntoString (" | ");
        const auto connecting = juce::String::fromUTF8 ("Connecting\xe2\x80\xa6");
        for (const auto& text : texts)
            EXPECT_TRUE (text == connecting || text.endsWith (c.unit)) << c.scenario << ": " << text;
        EXPECT_EQ (box.getProgressText(), c.finalText) << c.scenario;
        EXPECT_EQ (box.getProgress(), c.finalProgress) << c.scenario;
        EXPECT_FALSE (box.isVisible()) << c.scenario << ": not downloaded";
    }
}

// "Cancel" during a download ends it at once and leaves the file as it was, with no
// temporary file once the transfer's thread has ended; the box offers the download
// again and tells of no failure.
TEST_F (UpdateCheckerDownload, CancelEndsTheDownloadAtOnceAndLeavesTheFile)
{
    auto& box = makeChecker ("trickle");
    box.downloadUpdateTo (target);
    ASSERT_TRUE (UiTest::pumpUntil ([&box] { return box.getProgress() > 0.0; }, 20000));

    auto* cancel = dynamic_cast<juce::Button*> (box.getButton (0));
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
    EXPECT_TRUE (UiTest::pumpUntil ([&box] { return ! box.isDownloading(); }, 1000)) << "not at once";

    EXPECT_TRUE (box.isVisible());
    EXPECT_TRUE (offersTheDownload());
    EXPECT_TRUE (UiTest::pumpUntil ([this] { return onlyTheTargetIsLeft(); }, quor::UpdateDownload::stopTimeoutMs))
        << "a temporary file stayed";
    UiTest::runMessagesFor (200);
    EXPECT_FALSE (box.getFailureBox().isVisible());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (target.loadFileAsString(), previous);
}

// The box during a download and the alert of a failure, as the editor shows them,
// drawn to pictures.
TEST_F (UpdateCheckerDownload, DrawsTheProgressAndTheFailureInItsLook)
{
    UiTest::DefaultLook<> defaultLook;
    UpdateCheckerLookAndFeel look;
    auto& box = makeChecker ("trickle");
    box.setLookAndFeel (&look);
    box.setDownloadButtonColour (look.accentColour);
    box.downloadUpdateTo (target);
    ASSERT_TRUE (UiTest::pumpUntil ([&box] { return box.getProgress() > 0.2; }, 20000));
    UiTest::runMessagesFor (500); // the bar catches up with the progress

    const juce::File pictures (KELVRA_TEST_PICTURES);
    pictures.createDirectory();
    const auto downloading = box.createComponentSnapshot (box.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (UiTest::writePicture (downloading, pictures.getChildFile ("update-checker-downloading.png"), 400, 120), "");
    // The bar's first tenth in the accent, its right end in the "Cancel" button's colour.
    const auto bar = box.getComponent (1)->getBounds() * 2;
    EXPECT_EQ (downloading.getPixelAt (bar.getX() + bar.getWidth() / 10, bar.getY() + 2), look.accentColour);
    EXPECT_EQ (downloading.getPixelAt (bar.getRight() - bar.getHeight(), bar.getY() + 2), Palette::updateButtonOff);

    box.cancelDownload();
    box.getFailureBox().showOver (window, look, "the server answered with status 404");
    auto& alert = box.getFailureBox();
    const auto failure = alert.createComponentSnapshot (alert.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (UiTest::writePicture (failure, pictures.getChildFile ("update-download-failed.png"),
                                     2 * quor::DownloadFailureBox::width, 2 * quor::DownloadFailureBox::height), "");
    box.getFailureBox().setLookAndFeel (nullptr);
    box.setLookAndFeel (nullptr);
}
} // namespace
