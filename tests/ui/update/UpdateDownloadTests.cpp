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

    bool download (const juce::String& service, int timeoutMs = 10000)
    {
        return quor::downloadToFile (quor::UpdateService::downloadUrl (service, "Kelvra"), target, timeoutMs);
    }

    juce::MemoryBlock targetBytes() const
    {
        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        return bytes;
    }

    LocalUpdateServer& server = LocalUpdateServer::shared();
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("kelvra-download", "", false);
    juce::File target = folder.getChildFile ("Kelvra.zip");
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
    const juce::String previous ("the previous download");
    struct Case { juce::String service; int timeoutMs; };
    for (const auto& c : { Case { server.address ("missing"), 10000 }, { server.address ("truncated"), 10000 },
                           { server.address ("stall"), 1000 }, { server.address ("redirect-loop"), 10000 },
                           { LocalUpdateServer::refusingAddress(), 10000 } })
    {
        ASSERT_TRUE (target.replaceWithText (previous));
        EXPECT_FALSE (download (c.service, c.timeoutMs)) << c.service;
        EXPECT_EQ (target.loadFileAsString(), previous) << c.service;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << c.service << ": a temporary file stayed";
    }
}

TEST_F (UpdateDownload, AFolderThatCannotBeWrittenFailsWithoutAFile)
{
    target = folder.getChildFile ("missing folder").getChildFile ("Kelvra.zip");
    EXPECT_FALSE (download (server.address ("newer")));
    EXPECT_FALSE (target.exists());
}
} // namespace
