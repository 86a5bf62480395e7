#include "tests/ui/update/LocalUpdateServer.h"
#include "ui/update/UpdateDownload.h"
#include "ui/update/UpdateService.h"

#include <gtest/gtest.h>

namespace
{
class UpdateDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    bool download (const juce::String& service, const quor::DownloadLimits& limits = {})
    {
        return quor::downloadToFile (quor::UpdateService::downloadUrl (service, "Kelvra"), target, limits);
    }

    // The target holds only what it held before, and no temporary file stayed beside it.
    void expectTargetUntouched (const juce::String& service) const
    {
        EXPECT_EQ (target.loadFileAsString(), previous) << service;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << service << ": a temporary file stayed";
    }

    juce::MemoryBlock targetBytes() const
    {
        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        return bytes;
    }

    LocalUpdateServer& server = LocalUpdateServer::shared();
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kelvra-download-" + juce::Uuid().toString());
    juce::File target = folder.getChildFile ("Kelvra.zip");
    const juce::String previous { "the previous download" };
};

TEST_F (UpdateDownload, WritesTheWholeArchiveOverAnExistingFile)
{
    // A longer file than the archive: appending or overwriting in place would show.
    juce::MemoryBlock old (400000, true);
    ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));

    EXPECT_TRUE (download (server.address ("newer")));
    EXPECT_EQ (targetBytes(), LocalUpdateServer::archive());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // This platform's archive was asked for, by POST.
    EXPECT_TRUE (server.requests ("newer").contains ("POST /newer/plugin-files/a/" + LocalUpdateServer::archiveName() + " */*"))
        << server.requests ("newer").joinIntoString ("\n");
}

TEST_F (UpdateDownload, FollowsARedirect)
{
    EXPECT_TRUE (download (server.address ("redirect")));
    EXPECT_EQ (targetBytes(), LocalUpdateServer::archive());
}

TEST_F (UpdateDownload, AFailedDownloadLeavesTheExistingFileAsItWas)
{
    struct Case { juce::String service; int readTimeoutMs; };
    for (const auto& c : { Case { server.address ("missing"), 10000 }, { server.address ("truncated"), 10000 },
                           { server.address ("stall"), 1000 }, { server.address ("redirect-loop"), 10000 },
                           { LocalUpdateServer::refusingAddress(), 10000 } })
    {
        ASSERT_TRUE (target.replaceWithText (previous));
        EXPECT_FALSE (download (c.service, { .readTimeoutMs = c.readTimeoutMs })) << c.service;
        expectTargetUntouched (c.service);
    }
}

// A server that keeps sending, fast enough for every read, in its body or still in
// its headers, is cut off at the deadline: the download ends within one read time-out
// after it, refused. Headers that drip are cut off by cancelling the blocked call,
// which Wine's WinINet cannot do: there that download is only refused.
TEST_F (UpdateDownload, ASlowDripIsRefusedAtTheDeadline)
{
    const quor::DownloadLimits limits { .readTimeoutMs = 2000, .deadlineMs = 1500 };
    for (const juce::String scenario : { "slow-drip", "slow-headers" })
    {
        ASSERT_TRUE (target.replaceWithText (previous));
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (download (server.address (scenario), limits)) << scenario;
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_GE (elapsed, limits.deadlineMs) << scenario;
        if (scenario == "slow-drip" || LocalUpdateServer::cancellingEndsABlockedCall())
        {
            EXPECT_LT (elapsed, limits.deadlineMs + limits.readTimeoutMs) << scenario;
        }
        expectTargetUntouched (scenario);
    }
}

// The limit holds for the size a reply announces and for what it sends without
// announcing a size; a reply of exactly the limit is taken.
TEST_F (UpdateDownload, AReplyOverTheSizeLimitIsRefused)
{
    const auto size = static_cast<juce::int64> (LocalUpdateServer::archive().getSize());
    struct Case { const char* scenario; juce::int64 maxBytes; bool accepted; };
    for (const auto& c : { Case { "newer", size, true }, { "newer", size - 1, false },
                           { "unannounced", size, true }, { "unannounced", size - 1, false } })
    {
        const auto name = c.scenario + juce::String (" at ") + juce::String (c.maxBytes);
        ASSERT_TRUE (target.replaceWithText (previous));
        EXPECT_EQ (download (server.address (c.scenario), { .maxBytes = c.maxBytes }), c.accepted) << name;

        if (c.accepted)
            EXPECT_EQ (targetBytes(), LocalUpdateServer::archive()) << name;
        else
            expectTargetUntouched (name);
    }
}

// The program's own limit: a reply announcing 256 MiB and one byte is refused.
TEST_F (UpdateDownload, AReplyAnnouncingMoreThan256MiBIsRefused)
{
    ASSERT_TRUE (target.replaceWithText (previous));
    EXPECT_FALSE (download (server.address ("huge")));
    expectTargetUntouched ("huge");
}

TEST_F (UpdateDownload, AFolderThatCannotBeWrittenFailsWithoutAFile)
{
    target = folder.getChildFile ("missing folder").getChildFile ("Kelvra.zip");
    EXPECT_FALSE (download (server.address ("newer")));
    EXPECT_FALSE (target.exists());
}
} // namespace
