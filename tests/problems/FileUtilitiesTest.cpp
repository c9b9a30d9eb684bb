#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/SafeFileFault.h"
#include "platform/TestTempDirectory.h"
#include "problems/FileUtilities.h"

namespace fs = std::filesystem;

namespace {

class TScratchFolder {
public:
    TScratchFolder()
    {
        std::string name = (fs::temp_directory_path() / "torvale-files-XXXXXX").string();
        if (!mkdtemp(name.data()))
            throw std::runtime_error("no temporary folder");
        m_path = name;
    }
    ~TScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    fs::path operator/(const std::string& name) const { return m_path / name; }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

void Write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// The id of a process that has ended (a child that exited at once).
pid_t EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST(FileUtilities, RenameRetriesAndNeverReplaces)
{
    TScratchFolder dir;
    Write(dir / "from", "x");
    Write(dir / "to", "kept");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_NE(RenameFileWithRetry(dir / "from", dir / "to", 2), 0);
    // Pauses of 0 and 100 ms after the first two failures.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
    EXPECT_EQ(Read(dir / "to"), "kept");
    EXPECT_NE(RenameFileWithRetry(dir / "nothing", dir / "else", 0), 0);
    fs::remove(dir / "to");
    EXPECT_EQ(RenameFileWithRetry(dir / "from", dir / "to", 0), 0);
    EXPECT_EQ(Read(dir / "to"), "x");

    Write(dir / "RegressionTest.log", "log");
    RotateRegressionTestLog(dir.Path());
    EXPECT_EQ(Read(dir / "RegressionTest.log.BAK"), "log");
    // Every run rotates, the backup of the run before replaced.
    Write(dir / "RegressionTest.log", "second");
    RotateRegressionTestLog(dir.Path());
    EXPECT_EQ(Read(dir / "RegressionTest.log.BAK"), "second");
    EXPECT_FALSE(fs::exists(dir / "RegressionTest.log"));
    // A link is moved itself; what it points to is left as it is.
    Write(dir / "outside", "keep");
    fs::create_symlink(dir / "outside", dir / "RegressionTest.log");
    RotateRegressionTestLog(dir.Path());
    EXPECT_TRUE(fs::is_symlink(dir / "RegressionTest.log.BAK"));
    Write(dir / "RegressionTest.log", "third");
    RotateRegressionTestLog(dir.Path());
    EXPECT_EQ(Read(dir / "outside"), "keep");
    EXPECT_EQ(Read(dir / "RegressionTest.log.BAK"), "third");
}

// A save killed before it cleaned up leaves its temporary file; the next
// save removes it, but never one of a process that still runs, nor a name
// of another form.
TEST(FileUtilities, TheNextSaveRemovesTemporaryFilesOfDeadProcesses)
{
    TScratchFolder dir;
    const pid_t child = EndedProcessId();
    ASSERT_GT(child, 0);
    const fs::path file = dir / "c.cp";
    const fs::path dead = dir / ("c.cp.tmp" + std::to_string(child) + "_0");
    const fs::path own = dir / ("c.cp.tmp" + std::to_string(::getpid()) + "_7");
    const fs::path other = dir / "c.cp.tmpnotes";
    for (const fs::path& f : {dead, own, other})
        Write(f, "part");
    std::string error;
    ASSERT_TRUE(ReplaceFilesSafely({{file, "new\r\n"}}, false, &error)) << error;
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(Read(file), "new\r\n");
}

// A save with a backup gives the old file a second name, puts the new file
// in place and then moves the second name to the backup.  Killed before the
// new file took the name, the second name is the file itself and goes; killed
// after, it holds the old content, which the clean-up at start moves on to
// the backup as the save would have.  Neither is left for good.
TEST(FileUtilities, TheCleanUpAtStartFinishesTheSecondNamesOfKilledSaves)
{
    TScratchFolder dir;
    const pid_t child = EndedProcessId();
    ASSERT_GT(child, 0);
    const std::string tmp = ".tmp" + std::to_string(child) + "_";

    Write(dir / "after.cp", "new");
    Write(dir / "after.cp.BAK", "ancient");
    Write(dir / ("after.cp" + tmp + "12345.old"), "old");
    Write(dir / "before.cp", "kept");
    ASSERT_EQ(::link((dir / "before.cp").c_str(), (dir / ("before.cp" + tmp + "678.old")).c_str()), 0);
    RemoveInterruptedSaves(dir.Path());

    EXPECT_EQ(Read(dir / "after.cp"), "new");
    EXPECT_EQ(Read(dir / "after.cp.BAK"), "old");
    EXPECT_EQ(Read(dir / "before.cp"), "kept");
    EXPECT_FALSE(fs::exists(dir / "before.cp.BAK"));
    EXPECT_EQ(CountFolderEntries(dir.Path()), 3u);
}

TEST(FileUtilities, ReplaceFileSafelyKeepsABackup)
{
    TScratchFolder dir;
    const fs::path file = dir / "c.cp";
    std::string error;
    ASSERT_TRUE(ReplaceFilesSafely({{file, "first\r\n"}}, true, &error)) << error;
    EXPECT_EQ(Read(file), "first\r\n");
    EXPECT_FALSE(fs::exists(dir / "c.cp.BAK"));
    Write(dir / "c.cp.BAK", "ancient");
    ASSERT_TRUE(ReplaceFilesSafely({{file, "second"}}, true, &error)) << error;
    EXPECT_EQ(Read(file), "second");
    EXPECT_EQ(Read(dir / "c.cp.BAK"), "first\r\n");
    ASSERT_TRUE(ReplaceFilesSafely({{file, "third"}}, false, &error)) << error;
    EXPECT_EQ(Read(file), "third");
    EXPECT_EQ(Read(dir / "c.cp.BAK"), "first\r\n");
    EXPECT_EQ(CountFolderEntries(dir.Path()), 2u);
}

TEST(FileUtilities, ReplaceFileSafelyLeavesTheOldFileOnFailure)
{
    TScratchFolder dir;
    const fs::path file = dir / "d.cp";
    Write(file, "precious");
    std::string error;

    // A write that fails half-way (the file-size limit stands in for a full disk).
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ReplaceFilesSafely({{file, std::string(1000, 'z')}}, true, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("Error writing file: "), std::string::npos) << error;
    EXPECT_NE(error.find("d.cp"), std::string::npos) << error;
    EXPECT_EQ(Read(file), "precious");
    EXPECT_EQ(CountFolderEntries(dir.Path()), 1u); // no backup, no temporary file

    // A folder that does not exist.
    EXPECT_FALSE(ReplaceFilesSafely({{dir / "no" / "e.cp", "x"}}, true, &error));
    EXPECT_NE(error.find("Error opening file: "), std::string::npos) << error;

    // A name that is a folder cannot be replaced by a file.
    fs::create_directory(dir / "f.cp");
    EXPECT_FALSE(ReplaceFilesSafely({{dir / "f.cp", "x"}}, true, &error));
    EXPECT_TRUE(fs::is_directory(dir / "f.cp"));
    EXPECT_EQ(CountFolderEntries(dir.Path()), 2u);
}

TEST(FileUtilities, ReplaceFileSafelyRefusesALinkAndReportsEveryFailedStep)
{
    TScratchFolder dir;
    fs::create_directory(dir / "real");
    Write(dir / "real" / "g.cp", "linked");
    fs::create_symlink(dir / "real" / "g.cp", dir / "g.cp");
    std::string error;
    EXPECT_FALSE(ReplaceFilesSafely({{dir / "g.cp", "through the link"}}, true, &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "g.cp"));
    EXPECT_EQ(Read(dir / "real" / "g.cp"), "linked");
    EXPECT_FALSE(fs::exists(dir / "real" / "g.cp.BAK"));

    const fs::path file = dir / "h.cp";
    for (int n = 0;; ++n) {
        Write(file, "before");
        Write(dir / "h.cp.BAK", "backup");
        error.clear();
        bool bSaved;
        {
            TSafeFileFaultAt fault(n);
            bSaved = ReplaceFilesSafely({{file, "after"}}, true, &error);
        }
        if (bSaved)
            break;
        EXPECT_NE(error.find("h.cp ("), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
        if (TSafeFileFaultAt::Steps().back() != platform::ESafeFileStep::SyncFolder) {
            EXPECT_EQ(Read(file), "before") << n;
            EXPECT_EQ(Read(dir / "h.cp.BAK"), "backup") << n;
        }
    }
    EXPECT_EQ(Read(file), "after");
    EXPECT_EQ(Read(dir / "h.cp.BAK"), "before");
}

TEST(FileUtilities, TwoFilesAreReplacedTogetherOrNotAtAll)
{
    TScratchFolder dir;
    const fs::path first = dir / "a.cpx", second = dir / "a.cp", fresh = dir / "b.cp";
    const std::vector<std::pair<fs::path, std::string>> files = {
        {first, "new first"}, {second, "new second"}, {fresh, "new third"}};
    for (int n = 0;; ++n) {
        Write(first, "old first");
        Write(dir / "a.cpx.BAK", "older first");
        Write(second, "old second");
        fs::remove(fresh);
        std::string error;
        bool bSaved;
        {
            TSafeFileFaultAt fault(n);
            bSaved = ReplaceFilesSafely(files, true, &error);
        }
        if (bSaved)
            break;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Read(first), "old first") << n;
        EXPECT_EQ(Read(dir / "a.cpx.BAK"), "older first") << n;
        EXPECT_EQ(Read(second), "old second") << n;
        EXPECT_FALSE(fs::exists(fresh)) << n;
        EXPECT_EQ(CountFolderEntries(dir.Path()), 3u) << n;
    }
    EXPECT_EQ(Read(first), "new first");
    EXPECT_EQ(Read(second), "new second");
    EXPECT_EQ(Read(fresh), "new third");
    EXPECT_EQ(Read(dir / "a.cpx.BAK"), "old first");
    EXPECT_EQ(Read(dir / "a.cp.BAK"), "old second");
    EXPECT_EQ(CountFolderEntries(dir.Path()), 5u);
}

TEST(FileUtilities, TemporaryProblemFiles)
{
    TScratchFolder dir;
    fs::create_directory(dir / "tmp");
    Write(dir / "tmp" / "pos1.cp", "");
    Write(dir / "tmp" / "pos2.cp", "");
    fs::path name = "pos";
    const std::string text = "1 #2\n{\n}\n";
    ASSERT_TRUE(EnsureTmpFolder(name, &text, false, dir.Path()));
    EXPECT_EQ(name, dir / "tmp" / "pos3.cp");
    EXPECT_EQ(Read(name), "UTF-8\r\n\r\n1 #2\r\n{\r\n}\r\n");
    fs::path other = "pos";
    ASSERT_TRUE(EnsureTmpFolder(other, nullptr, true, dir.Path()));
    EXPECT_EQ(other, dir / "tmp" / "pos1.cpx");
    EXPECT_EQ(Read(other), "");

    TScratchFolder fresh;
    fs::path created = "p";
    ASSERT_TRUE(EnsureTmpFolder(created, nullptr, false, fresh.Path()));
    EXPECT_EQ(created, fresh / "tmp" / "p1.cp");
}

TEST(FileUtilities, PendingAutoSave)
{
    TScratchFolder dir;
    const fs::path folder = dir / "SavedTmpRegisterData";
    fs::create_directory(folder);
    const fs::path reg = folder / "AutoSave.tmpReg";
    Write(reg, "register");
    Write(folder / "AutoSave.tmpReg.ini", "[AutoSave]\nProcessId=" + std::to_string(getpid() + 1) + "\n");
    DetectPendingAutoSave(true, dir.Path());
    EXPECT_TRUE(fs::exists(reg)); // another instance's autosave is not touched
    Write(folder / "AutoSave.tmpReg.ini", "[AutoSave]\nProcessId=" + std::to_string(getpid()) + "\n");
    Write(folder / "AutoSave.tmpReg.BAK", "old");
    DetectPendingAutoSave(true, dir.Path());
    EXPECT_FALSE(fs::exists(reg));
    EXPECT_EQ(Read(folder / "AutoSave.tmpReg.BAK"), "register");
    Write(reg, "again");
    DetectPendingAutoSave(false, dir.Path());
    EXPECT_EQ(Read(folder / "AutoSave.tmpReg.BAK"), "again");

    EXPECT_EQ(GetAutoSaveProblemFileName().filename(), "AutoSave.cp");
    EXPECT_EQ(GetAutoSavePendingFileName().parent_path().filename(), "SavedTmpRegisterData");
}

TEST(FileUtilities, ProcessFileName)
{
    EXPECT_EQ(GetProcessFileName(static_cast<uint32_t>(getpid())), fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(GetProcessFileName(0x7FFFFFF0u), "");
}
