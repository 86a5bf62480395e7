#include "tests/common/FileSizeLimit.h"
#include "tests/ui/update/LocalUpdateServer.h"
#include "ui/update/UpdateDownload.h"
#include "ui/update/UpdateService.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quor::DownloadResult;
using quor::UpdateDownload;

const char* nameOf (DownloadResult result)
{
    switch (result)
    {
        case DownloadResult::running:        return "running";
        case DownloadResult::succeeded:      return "succeeded";
        case DownloadResult::cancelled:      return "cancelled";
        case DownloadResult::unreachable:    return "unreachable";
        case DownloadResult::refused:        return "refused";
        case DownloadResult::tooLarge:       return "too large";
        case DownloadResult::connectionLost: return "connection lost";
        case DownloadResult::stalled:        return "stalled";
        case DownloadResult::notWritable:    return "not writable";
    }
    return "?";
}

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Waits for the condition with a generous bound, never for a fixed time.
template <typename Condition>
bool waitFor (Condition condition, int timeoutMs = 60000)
{
    const auto end = now() + timeoutMs;
    while (! condition() && now() < end)
        juce::Thread::sleep (5);
    return condition();
}

class UpdateDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        transfer.reset();
        folder.deleteRecursively();
    }

    void start (const juce::String& service, const quor::DownloadLimits& limits = {})
    {
        transfer = std::make_unique<UpdateDownload> (quor::UpdateService::downloadUrl (service, "Kelvra"), target, limits);
        transfer->start();
    }

    // Downloads into the target and waits until the transfer has ended.
    DownloadResult download (const juce::String& service, const quor::DownloadLimits& limits = {})
    {
        start (service, limits);
        EXPECT_TRUE (waitFor ([this] { return transfer->hasEnded(); })) << service << ": still running";
        return transfer->getResult();
    }

    // The target holds only what it held before, and no temporary file stayed beside it.
    void expectTargetUntouched (const juce::String& name) const
    {
        EXPECT_EQ (target.loadFileAsString(), previous) << name;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << name << ": a temporary file stayed";
    }

    juce::MemoryBlock targetBytes() const
    {
        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        return bytes;
    }

    static juce::MemoryBlock largeArchive()
    {
        juce::MemoryBlock bytes;
        for (int i = 0; i < 66; ++i)
            bytes.append (LocalUpdateServer::archive().getData(), LocalUpdateServer::archive().getSize());
        return bytes;
    }

    LocalUpdateServer& server = LocalUpdateServer::shared();
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kelvra-download-" + juce::Uuid().toString());
    juce::File target = folder.getChildFile ("Kelvra.zip");
    const juce::String previous { "the previous download" };
    std::unique_ptr<UpdateDownload> transfer;
};

TEST_F (UpdateDownloadTest, WritesTheWholeArchiveOverAnExistingFile)
{
    // A longer file than the archive: appending or overwriting in place would show.
    juce::MemoryBlock old (400000, true);
    ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));

    EXPECT_STREQ (nameOf (download (server.address ("newer"))), "succeeded");
    EXPECT_EQ (targetBytes(), LocalUpdateServer::archive());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // This platform's archive was asked for, by POST.
    EXPECT_TRUE (server.requests ("newer").contains ("POST /newer/plugin-files/a/" + LocalUpdateServer::archiveName() + " */*"))
        << server.requests ("newer").joinIntoString ("\n");
}

TEST_F (UpdateDownloadTest, FollowsARedirect)
{
    EXPECT_STREQ (nameOf (download (server.address ("redirect"))), "succeeded");
    EXPECT_EQ (targetBytes(), LocalUpdateServer::archive());
}

// Each failure says what went wrong, for the alert, and leaves the file as it was.
TEST_F (UpdateDownloadTest, AFailedDownloadSaysWhyAndLeavesTheExistingFileAsItWas)
{
    struct Case { juce::String service; const char* result; const char* reason; };
    for (const auto& c : { Case { server.address ("missing"), "refused", "the server answered with status 404" },
                           { server.address ("truncated"), "connection lost",
                             "the connection was lost after 146.5 KB of 293.0 KB" },
                           { LocalUpdateServer::refusingAddress(), "unreachable", "the server could not be reached" },
                           { server.address ("redirect-loop"), nullptr, nullptr } })
    {
        ASSERT_TRUE (target.replaceWithText (previous));
        const auto result = download (c.service);
        if (c.result != nullptr)
        {
            EXPECT_STREQ (nameOf (result), c.result) << c.service;
            EXPECT_EQ (transfer->getFailureReason(), juce::String (c.reason)) << c.service;
        }
        else
        {
            EXPECT_NE (result, DownloadResult::succeeded) << c.service;
            EXPECT_TRUE (transfer->getFailureReason().isNotEmpty()) << c.service;
        }
        expectTargetUntouched (c.service);
    }
}

// No bound on the whole transfer: a reply that keeps coming, for several read
// time-outs in all, is taken whole.
TEST_F (UpdateDownloadTest, ASteadySlowReplyTakesAsLongAsItNeeds)
{
    ASSERT_TRUE (target.replaceWithText (previous));
    const quor::DownloadLimits limits { .readTimeoutMs = 1000 };
    const auto started = now();
    EXPECT_STREQ (nameOf (download (server.address ("steady"), limits)), "succeeded");
    EXPECT_GT (now() - started, 3 * limits.readTimeoutMs) << "the reply came faster than meant";
    EXPECT_EQ (targetBytes(), LocalUpdateServer::archive());
}

// Nothing more after part of the reply, or no reply at all: the transfer ends once
// nothing has come for the read time-out (under Wine, whose WinINet cannot cancel a
// blocked call, at the platform's own time-out, twice that).
TEST_F (UpdateDownloadTest, AStalledReplyEndsAfterTheReadTimeOut)
{
    const quor::DownloadLimits limits { .readTimeoutMs = 1000 };
    for (const juce::String scenario : { "stall", "hang" })
    {
        ASSERT_TRUE (target.replaceWithText (previous));
        const auto started = now();
        EXPECT_STREQ (nameOf (download (server.address (scenario), limits)), "stalled") << scenario;
        const auto elapsed = now() - started;

        EXPECT_GE (elapsed, 0.9 * limits.readTimeoutMs) << scenario << ": ended before the time-out";
        EXPECT_LT (elapsed, 2 * limits.readTimeoutMs + 5000) << scenario;
        EXPECT_EQ (transfer->getFailureReason(), "the transfer stalled: nothing arrived for 1 s") << scenario;
        expectTargetUntouched (scenario);
    }
}

// The limit holds for the size a reply announces and for what it sends without
// announcing a size; a reply of exactly the limit is taken.
TEST_F (UpdateDownloadTest, AReplyOverTheSizeLimitIsRefused)
{
    const auto size = static_cast<juce::int64> (LocalUpdateServer::archive().getSize());
    struct Case { const char* scenario; juce::int64 maxBytes; bool accepted; };
    for (const auto& c : { Case { "newer", size, true }, { "newer", size - 1, false },
                           { "unannounced", size, true }, { "unannounced", size - 1, false } })
    {
        const auto name = c.scenario + juce::String (" at ") + juce::String (c.maxBytes);
        ASSERT_TRUE (target.replaceWithText (previous));
        const auto result = download (server.address (c.scenario), { .maxBytes = c.maxBytes });
        EXPECT_STREQ (nameOf (result), c.accepted ? "succeeded" : "too large") << name;

        if (c.accepted)
            EXPECT_EQ (targetBytes(), LocalUpdateServer::archive()) << name;
        else
            expectTargetUntouched (name);
    }
}

// The program's own limit: a reply announcing 256 MiB and one byte is refused.
TEST_F (UpdateDownloadTest, AReplyAnnouncingMoreThan256MiBIsRefused)
{
    ASSERT_TRUE (target.replaceWithText (previous));
    EXPECT_STREQ (nameOf (download (server.address ("huge"))), "too large");
    EXPECT_EQ (transfer->getFailureReason(), "the file is larger than 256.0 MB");
    expectTargetUntouched ("huge");
}

// No folder to write in, or a target that a file cannot replace (a folder with a
// file in it): nothing is left behind.
TEST_F (UpdateDownloadTest, AFileThatCannotBeWrittenFailsWithoutAFile)
{
    const auto inMissingFolder = folder.getChildFile ("missing folder").getChildFile ("Kelvra.zip");
    const auto aFolder = folder.getChildFile ("Folder.zip");
    ASSERT_TRUE (aFolder.createDirectory());
    ASSERT_TRUE (aFolder.getChildFile ("inside.txt").replaceWithText ("kept"));

    for (const auto& file : { inMissingFolder, aFolder })
    {
        target = file;
        EXPECT_STREQ (nameOf (download (server.address ("newer"))), "not writable") << file.getFullPathName();
        EXPECT_EQ (transfer->getFailureReason(), "the chosen file could not be written");
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "a temporary file stayed";
    }
    EXPECT_FALSE (inMissingFolder.exists());
    EXPECT_EQ (aFolder.getChildFile ("inside.txt").loadFileAsString(), "kept");
}

// A disk that fills up before the last of the archive is on it: the cut-off file
// never takes the place of the one there.
TEST_F (UpdateDownloadTest, ADiskThatFillsUpLeavesTheExistingFileAsItWas)
{
    ASSERT_TRUE (target.replaceWithText (previous));
    const FileSizeLimit limit ((juce::int64) LocalUpdateServer::archive().getSize() - 100);
    if (! limit.holds (folder))
        GTEST_SKIP() << "no file size limit on this platform";

    EXPECT_STREQ (nameOf (download (server.address ("newer"))), "not writable");
    EXPECT_EQ (transfer->getFailureReason(), "the chosen file could not be written");
    expectTargetUntouched ("disk full");
}

// Seen from another thread while it runs, the count only grows, never past the
// length the reply announced, and ends at the whole reply.
TEST_F (UpdateDownloadTest, ProgressGrowsToTheWholeReply)
{
    const auto expected = largeArchive();
    const auto size = static_cast<juce::int64> (expected.getSize());
    for (const auto announced : { true, false })
    {
        const juce::String scenario (announced ? "large" : "large-unannounced");
        start (server.address (scenario));
        juce::int64 last = 0;
        int changes = 0;
        while (waitFor ([&] { return transfer->hasEnded() || transfer->getBytesReceived() != last; }) && ! transfer->hasEnded())
        {
            const auto received = transfer->getBytesReceived();
            EXPECT_GT (received, last) << scenario;
            EXPECT_LE (received, size) << scenario;
            EXPECT_EQ (transfer->getBytesAnnounced(), announced ? size : -1) << scenario;
            last = received;
            ++changes;
        }
        ASSERT_STREQ (nameOf (transfer->getResult()), "succeeded") << scenario;
        EXPECT_GT (changes, 10) << scenario << ": the progress was not seen growing";
        EXPECT_EQ (transfer->getBytesReceived(), size) << scenario;
        EXPECT_EQ (transfer->getBytesAnnounced(), announced ? size : -1) << scenario;
        EXPECT_TRUE (targetBytes() == expected) << scenario;
    }
}

// A cancel returns at once; the transfer then ends by itself, leaving the file as it
// was and no temporary file.
TEST_F (UpdateDownloadTest, ACancelledTransferLeavesTheFileAsItWas)
{
    ASSERT_TRUE (target.replaceWithText (previous));
    start (server.address ("trickle"));
    ASSERT_TRUE (waitFor ([this] { return transfer->getBytesReceived() > 0; }));
    ASSERT_TRUE (transfer->getTemporaryFile().existsAsFile());

    const auto cancelling = now();
    transfer->cancel();
    EXPECT_LT (now() - cancelling, 1000.0) << "the cancel waited";
    EXPECT_TRUE (waitFor ([this] { return transfer->hasEnded(); }, UpdateDownload::stopTimeoutMs));
    EXPECT_STREQ (nameOf (transfer->getResult()), "cancelled");
    expectTargetUntouched ("trickle");
}

// Destroyed mid-transfer, it ends the thread well within its wait: a thread stopped
// by force at the end of the wait would take all of it.
TEST_F (UpdateDownloadTest, DestroyingItMidTransferEndsTheThreadWithinItsWait)
{
    ASSERT_TRUE (target.replaceWithText (previous));
    start (server.address ("trickle"));
    ASSERT_TRUE (waitFor ([this] { return transfer->getBytesReceived() > 0; }));

    const auto destroying = now();
    transfer.reset();
    EXPECT_LT (now() - destroying, 0.75 * UpdateDownload::stopTimeoutMs);
    expectTargetUntouched ("trickle");
}
} // namespace
