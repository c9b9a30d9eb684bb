#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SafeFileFault.h"
#include "platform/TestTempDirectory.h"

namespace fs = std::filesystem;
using platform::ESafeFileStep;
using platform::EWriteOpen;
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

    // A symbolic link is refused with its reason; what it points to stays.
    fs::create_directory(dir / "real");
    WriteTextFile(dir / "real" / "target.cp", "old");
    fs::create_symlink(dir / "real" / "target.cp", dir / "link.cp");
    TSafeFileWriter refused;
    EXPECT_FALSE(refused.Open(dir / "link.cp"));
    EXPECT_EQ(refused.FailedStep(), ESafeFileStep::Open);
    EXPECT_EQ(refused.Error(), ELOOP);
    EXPECT_NE(refused.ErrorText().find("symbolic link"), std::string::npos) << refused.ErrorText();
    EXPECT_FALSE(refused.Write("new") || refused.Commit());
    EXPECT_TRUE(fs::is_symlink(dir / "link.cp"));
    EXPECT_EQ(ReadTextFile(dir / "real" / "target.cp"), "old");

    // Undo puts the old file back, and removes a file that was new.
    TSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(dir / "real" / "target.cp") && writer.Write("new") &&
                writer.Commit(dir / "real" / "target.cp.BAK"));
    EXPECT_EQ(ReadTextFile(dir / "real" / "target.cp"), "new");
    EXPECT_EQ(ReadTextFile(dir / "real" / "target.cp.BAK"), "old");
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

// No way of opening a file for writing goes through what somebody else may
// have put at its name: a symbolic link (also one that leads nowhere: the
// file would be made where it points), a FIFO, which would hold the program
// until read, or a second hard link to a file of theirs.  A new-file open
// finds every such name taken.
TEST(SafeFile, OpensForWritingRefuseLinksFifosAndSecondNames)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "victim", "keep");
    fs::create_symlink(dir / "victim", dir / "soft");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_EQ(::link((dir / "victim").c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct TPlanted {
        const char* m_pszName;
        int m_nError;
    };
    for (const EWriteOpen how : {EWriteOpen::Create, EWriteOpen::Append, EWriteOpen::Truncate, EWriteOpen::Update}) {
        for (const TPlanted planted : {TPlanted{"soft", ELOOP}, TPlanted{"dangling", ELOOP}, TPlanted{"hard", EMLINK},
                                       TPlanted{"fifo", EINVAL}}) {
            errno = 0;
            const int fd = platform::OpenFileForWriting(dir / planted.m_pszName, how);
            EXPECT_EQ(fd, -1) << planted.m_pszName << " " << static_cast<int>(how);
            if (fd >= 0)
                ::close(fd);
            EXPECT_EQ(errno, how == EWriteOpen::Create ? EEXIST : planted.m_nError)
                << planted.m_pszName << " " << static_cast<int>(how);
        }
    }
    EXPECT_EQ(ReadTextFile(dir / "victim"), "keep");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    // A file of one name is written as the way says.
    const auto writeTo = [&](EWriteOpen how, const char* text) {
        std::FILE* f = platform::OpenStreamForWriting(dir / "own.log", how);
        if (!f)
            return false;
        std::fputs(text, f);
        return std::fclose(f) == 0;
    };
    ASSERT_TRUE(writeTo(EWriteOpen::Create, "one\n"));
    EXPECT_FALSE(writeTo(EWriteOpen::Create, "again\n"));
    ASSERT_TRUE(writeTo(EWriteOpen::Append, "two\n"));
    ASSERT_TRUE(writeTo(EWriteOpen::Update, "ONE"));
    EXPECT_EQ(ReadTextFile(dir / "own.log"), "ONE\ntwo\n");
    ASSERT_TRUE(writeTo(EWriteOpen::Truncate, "new\n"));
    EXPECT_EQ(ReadTextFile(dir / "own.log"), "new\n");
}

// Temporary names cannot be foreseen by another process, so that nobody can
// put a link there first; they keep the form the clean-up at start knows.
TEST(SafeFile, TemporaryNamesAreUnforeseeable)
{
    TTestTempDirectory dir;
    const std::string prefix = "t.cp.tmp" + std::to_string(::getpid()) + "_";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        fs::path temp;
        const int fd = platform::CreateTemporaryFile(dir / "t.cp", temp);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const std::string name = temp.filename().string();
        ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
        const std::string number = name.substr(prefix.size());
        EXPECT_GE(number.size(), 6u) << name;
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << name;
        names.push_back(number);
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    EXPECT_NE(names[0], "0");
}
