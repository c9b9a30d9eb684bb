#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/SafeFileFault.h"
#include "platform/TestTempDirectory.h"

namespace fs = std::filesystem;
using platform::ESafeFileStep;
using platform::TSafeFileWriter;

namespace {

mode_t ModeOf(const fs::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A save in three writes with a backup, as the callers make them.
bool SaveInPieces(const fs::path& file, const fs::path& backup, TSafeFileWriter& writer)
{
    return writer.Open(file) && writer.Write("new ") && writer.Write("content ") && writer.Write("here") &&
           writer.Commit(backup);
}

} // namespace

TEST(SafeFile, AFailureAtAnyStepKeepsTheOldFileOrHasTheNewOneInPlace)
{
    TTestTempDirectory dir;
    const fs::path file = dir / "data.bin";
    const fs::path backup = dir / "data.bin.BAK";
    std::vector<ESafeFileStep> failedSteps;
    for (int n = 0;; ++n) {
        WriteTextFile(file, "old content");
        WriteTextFile(backup, "older backup");
        TSafeFileWriter writer;
        bool bSaved;
        {
            TSafeFileFaultAt fault(n);
            bSaved = SaveInPieces(file, backup, writer);
            if (bSaved) {
                EXPECT_EQ(TSafeFileFaultAt::Seen(), n) << "every step was failed once";
                break;
            }
        }
        failedSteps.push_back(writer.FailedStep());
        EXPECT_EQ(writer.Error(), EIO);
        EXPECT_EQ(TSafeFileFaultAt::Steps().back(), writer.FailedStep());
        if (writer.FailedStep() == ESafeFileStep::SyncFolder) {
            // Reported, but the rename has happened.
            EXPECT_EQ(ReadTextFile(file), "new content here");
            EXPECT_EQ(ReadTextFile(backup), "old content");
        } else {
            EXPECT_EQ(ReadTextFile(file), "old content") << "step " << n;
            EXPECT_EQ(ReadTextFile(backup), "older backup") << "step " << n;
        }
        EXPECT_EQ(CountFolderEntries(dir.Path()), 2u) << "no temporary file is left at step " << n;
    }
    EXPECT_EQ(failedSteps, (std::vector<ESafeFileStep>{ESafeFileStep::Write, ESafeFileStep::Write,
                                                       ESafeFileStep::Write, ESafeFileStep::Mode, ESafeFileStep::Sync,
                                                       ESafeFileStep::Close, ESafeFileStep::Backup,
                                                       ESafeFileStep::Rename, ESafeFileStep::Backup,
                                                       ESafeFileStep::SyncFolder}));
    EXPECT_EQ(ReadTextFile(file), "new content here");
    EXPECT_EQ(ReadTextFile(backup), "old content");
}

TEST(SafeFile, ModesLinksAndTheRenamesOwnError)
{
    TTestTempDirectory dir;

    // The old file's mode stays; a new file gets what the umask leaves.
    WriteTextFile(dir / "private.ini", "x");
    ASSERT_EQ(::chmod((dir / "private.ini").c_str(), 0640), 0);
    ASSERT_TRUE(platform::ReplaceFileContents(dir / "private.ini", "y"));
    EXPECT_EQ(ModeOf(dir / "private.ini"), 0640u);
    const mode_t previous = ::umask(027);
    const bool bNew = platform::ReplaceFileContents(dir / "new.ini", "z");
    ::umask(previous);
    ASSERT_TRUE(bNew);
    EXPECT_EQ(ModeOf(dir / "new.ini"), 0640u);

    // A symbolic link stays a link; its target gets the content.
    fs::create_directory(dir / "real");
    WriteTextFile(dir / "real" / "target.cp", "old");
    fs::create_symlink(dir / "real" / "target.cp", dir / "link.cp");
    TSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(dir / "link.cp") && writer.Write("new") && writer.Commit(dir / "real" / "target.cp.BAK"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.cp"));
    EXPECT_EQ(ReadTextFile(dir / "real" / "target.cp"), "new");
    EXPECT_EQ(ReadTextFile(dir / "real" / "target.cp.BAK"), "old");

    // Undo puts the old file back, and removes a file that was new.
    ASSERT_TRUE(writer.Undo());
    EXPECT_EQ(ReadTextFile(dir / "real" / "target.cp"), "old");
    TSafeFileWriter fresh;
    ASSERT_TRUE(fresh.Open(dir / "fresh.cp") && fresh.Write("f") && fresh.Commit(dir / "fresh.cp.BAK"));
    ASSERT_TRUE(fresh.Undo());
    EXPECT_FALSE(fs::exists(dir / "fresh.cp"));

    // A folder cannot be replaced by a file: the rename's own error comes back.
    fs::create_directory(dir / "folder.cp");
    platform::ESafeFileStep step{};
    int nError = 0;
    EXPECT_FALSE(platform::ReplaceFileContents(dir / "folder.cp", "x", &step, &nError));
    EXPECT_EQ(step, ESafeFileStep::Rename);
    EXPECT_EQ(nError, EISDIR);
    EXPECT_TRUE(fs::is_directory(dir / "folder.cp"));

    // A missing folder fails at the start.
    EXPECT_FALSE(platform::ReplaceFileContents(dir / "none" / "x.ini", "x", &step, &nError));
    EXPECT_EQ(step, ESafeFileStep::Open);
    EXPECT_EQ(nError, ENOENT);
}
