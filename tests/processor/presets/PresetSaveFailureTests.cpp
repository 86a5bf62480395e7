// Saves onto a preset file that exists, where the write fails: the save reports it,
// and every file is left as it was, with no temporary file behind.
#include "PresetTestSupport.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/WriteProtection.h"

#include <map>
#include <memory>
#include <string>

namespace
{
// A save that cannot be written as the folder is arranged: where it goes, what keeps it
// from being written while it lives, and why that cannot be made to fail here, if not.
struct BlockedSave
{
    // The path handed to savePreset.
    juce::File target;
    // Any guard type fits behind this shared_ptr<void>, whose deleter still destroys the right
    // object. It lives as long as the struct, so the obstruction lasts through the save.
    std::shared_ptr<void> obstacle;
    // An empty string means the case runs; otherwise the text is the reason for skipping it.
    juce::String cannotFailHere;
};

juce::File earlierPreset (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // The path starts out holding a real preset, whose bytes must come through the failed save
    // unchanged.
    file.replaceWithText (factoryPresetText ("Electric_Piano"));
    return file;
}

BlockedSave readOnlyFile (const juce::File& folder)
{
    const auto file = earlierPreset (folder.getChildFile ("Lead.kvprst"));
    auto protection = std::make_shared<WriteProtection> (file);
    // If the protection does not take effect, the case is skipped with this reason instead of
    // failing.
    return { file, protection, protection->holds() ? "" : "a read-only file still opens for writing here" };
}

BlockedSave readOnlyFolder (const juce::File& folder)
{
    const auto file = earlierPreset (folder.getChildFile ("locked").getChildFile ("Lead.kvprst"));
    // The folder, not the file, is protected, so writing a new file next to the preset must fail.
    auto protection = std::make_shared<WriteProtection> (file.getParentDirectory());
    return { file, protection, protection->holds() ? "" : "a read-only folder still takes new files here (on Windows "
                                                             "the attribute does not keep files out of a folder)" };
}

BlockedSave diskFull (const juce::File& folder, juce::int64 roomLeft)
{
    const auto file = earlierPreset (folder.getChildFile ("Lead.kvprst"));
    // roomLeft is the byte limit: 0 fails the first write, while 1000 lets part of the preset be
    // written before the write fails.
    auto limit = std::make_shared<FileSizeLimit> (roomLeft);
    return { file, limit, limit->holds (folder) ? "" : "no file size limit can be set here to fill the disk (Windows has none for a process)" };
}

BlockedSave folderOfThatName (const juce::File& folder)
{
    const auto target = folder.getChildFile ("Lead.kvprst");
    // The target path is a folder that holds a preset file of the same name, so there is content
    // to check.
    earlierPreset (target.getChildFile ("Lead.kvprst"));
    return { target, nullptr, {} };
}

BlockedSave emptyFolderOfThatName (const juce::File& folder)
{
    const auto target = folder.getChildFile ("Lead.kvprst");
    // Here the folder at the target path is empty; it must still exist afterwards.
    target.createDirectory();
    return { target, nullptr, {} };
}

BlockedSave parentIsAFile (const juce::File& folder)
{
    const auto file = earlierPreset (folder.getChildFile ("Lead.kvprst"));
    // The target's parent is a preset file, so no file can be created below it.
    return { file.getChildFile ("Pad.kvprst"), nullptr, {} };
}

struct FailingCase
{
    const char* name;
    BlockedSave (*arrange) (const juce::File& folder);
};

// Google Test uses this to print a case by its name instead of its bytes.
void PrintTo (const FailingCase& c, std::ostream* os) { *os << c.name; }

const FailingCase failingCases[] {
    { "ReadOnlyFile", readOnlyFile },
    { "ReadOnlyFolder", readOnlyFolder },
    { "DiskFull", [] (const juce::File& folder) { return diskFull (folder, 0); } },
    { "DiskFillsUpPartWay", [] (const juce::File& folder) { return diskFull (folder, 1000); } },
    { "FolderOfThatName", folderOfThatName },
    { "EmptyFolderOfThatName", emptyFolderOfThatName },
    { "ParentIsAFile", parentIsAFile },
};

// Every file and folder below a folder, by path: a file's bytes, or a mark for a folder.
std::map<juce::String, std::string> contentsOf (const juce::File& folder)
{
    std::map<juce::String, std::string> contents;
    // The walk is recursive, and each key is the path relative to the folder.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        juce::MemoryBlock bytes;
        if (! entry.isDirectory())
            file.loadFileAsData (bytes);
        contents[file.getRelativePathFrom (folder)] = entry.isDirectory()
                                                          ? "(folder)"
                                                          : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
    return contents;
}

juce::StringArray changesBetween (const std::map<juce::String, std::string>& before,
                                  const std::map<juce::String, std::string>& after)
{
    // The result lists removed paths, then changed ones, then new ones; it is empty when the two
    // snapshots match.
    juce::StringArray changes;
    for (const auto& [path, content] : before)
        if (const auto found = after.find (path); found == after.end())
            changes.add (path + " is gone");
        else if (found->second != content)
            changes.add (path + " has changed");
    for (const auto& [path, content] : after)
        if (before.count (path) == 0)
            changes.add (path + " is new");
    return changes;
}

class FailedSave : public PresetFixture, public ::testing::WithParamInterface<FailingCase>
{
};

TEST_P (FailedSave, IsReportedAndLeavesEveryFileAsItWas)
{
    // Loading Kick and then editing gives a named, dirty preset, whose state must survive the
    // failed save.
    manager().loadPreset ("Kick");
    setParameter ("op_4_ratio", 14.0f);
    const auto state = stateText();
    resetCounts();

    // The arrangement is made after resetCounts; the contents are taken only after it, so the
    // files it creates count as the starting point.
    const auto blocked = GetParam().arrange (folder);
    if (blocked.cannotFailHere.isNotEmpty())
        GTEST_SKIP() << blocked.cannotFailHere.toStdString();
    const auto before = contentsOf (folder);
    // Every case creates at least one file or folder, so an empty snapshot means the arrangement
    // itself went wrong.
    ASSERT_FALSE (before.empty());

    EXPECT_FALSE (manager().savePreset (blocked.target));

    // Joining the changes into a string makes a failure name every path that was touched.
    EXPECT_EQ (changesBetween (before, contentsOf (folder)).joinIntoString (", "), "");
    EXPECT_EQ (stateText(), state);
    EXPECT_EQ (manager().getCurrentPreset(), "Kick");
    EXPECT_TRUE (manager().isDirty());
    EXPECT_EQ (presetChanges + dirtyChanges, 0);
}

// Each instance is named after its case, e.g.
// OntoAnExistingPreset/FailedSave.IsReportedAndLeavesEveryFileAsItWas/DiskFull.
INSTANTIATE_TEST_SUITE_P (OntoAnExistingPreset, FailedSave, ::testing::ValuesIn (failingCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
