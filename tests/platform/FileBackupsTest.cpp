#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/SafeFileFault.h"
#include "platform/TestTempDirectory.h"
#include "platform/FileBackups.h"

namespace fs = std::filesystem;
using namespace platform;

TEST(FileBackups, BackupsTakeTheFirstFreeName)
{
    TTestTempDirectory dir;
    const fs::path file = dir / "a.cp";
    WriteTextFile(dir / "a.cp.BAK", "older");
    WriteTextFile(file, "one");
    BackupFileToBak(file, false);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadTextFile(dir / "a.cp.BAK1"), "one");
    WriteTextFile(file, "two");
    BackupFileToBak(file, false);
    EXPECT_EQ(ReadTextFile(dir / "a.cp.BAK2"), "two");
    WriteTextFile(file, "three");
    BackupFileToBakW(file);
    EXPECT_EQ(ReadTextFile(dir / "a.cp.BAK"), "three");
    BackupFileToBakW(dir / "missing.cp"); // nothing to do
    EXPECT_EQ(CountFolderEntries(dir.Path()), 3u);
}

TEST(FileBackups, BytesToWords)
{
    TTestTempDirectory dir;
    const fs::path target = dir / "t.bin", keeping = dir / "k.bin";
    WriteTextFile(target, "abc");
    WriteTextFile(keeping, "earlier");
    ASSERT_TRUE(ConvertFileBytesToWords(target, keeping));
    EXPECT_EQ(ReadTextFile(target), std::string("a\0b\0c\0", 6));
    EXPECT_EQ(ReadTextFile(keeping), "abc");
    EXPECT_EQ(ReadTextFile(dir / "k.bin.BAK"), "earlier");
    EXPECT_FALSE(ConvertFileBytesToWords(dir / "missing", dir / "kept"));
    EXPECT_FALSE(fs::exists(dir / "kept"));

    // A conversion that fails at any step leaves both files as they were.
    for (int n = 0;; ++n) {
        WriteTextFile(target, "xyz");
        WriteTextFile(keeping, "kept");
        fs::remove(dir / "k.bin.BAK");
        bool bConverted;
        {
            TSafeFileFaultAt fault(n);
            bConverted = ConvertFileBytesToWords(target, keeping);
        }
        if (bConverted)
            break;
        EXPECT_EQ(ReadTextFile(target), "xyz") << n;
        EXPECT_EQ(ReadTextFile(keeping), "kept") << n;
        EXPECT_EQ(CountFolderEntries(dir.Path()), 2u) << n;
    }
    EXPECT_EQ(ReadTextFile(target), std::string("x\0y\0z\0", 6));
    EXPECT_EQ(ReadTextFile(keeping), "xyz");
    EXPECT_EQ(ReadTextFile(dir / "k.bin.BAK"), "kept");
}
