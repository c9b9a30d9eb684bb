#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileQueries.h"
#include "platform/TestTempDirectory.h"

namespace fs = std::filesystem;
using namespace platform;

TEST(FileQueries, ExistenceSizeAndReading)
{
    TTestTempDirectory dir;
    const fs::path file = dir / "a.txt";
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(GetFileSize64(file), -1);
    EXPECT_TRUE(CreateFileIfMissing(file));
    EXPECT_FALSE(CreateFileIfMissing(file));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_EQ(GetFileSize64(file), 0);
    std::string buffer = "old";
    EXPECT_FALSE(ReadFileIntoBuffer(file, buffer)); // empty
    WriteTextFile(file, std::string("ab\0c", 4));
    EXPECT_TRUE(ReadFileIntoBuffer(file, buffer));
    EXPECT_EQ(buffer, std::string("ab\0c", 4));
    EXPECT_EQ(GetFileSize64(dir.Path()), -1);

    EXPECT_TRUE(IsDirectoryCached(dir.Path()));
    EXPECT_FALSE(IsDirectoryCached(file));
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_FALSE(IsDirectoryCached(file)); // the first answer is kept
}
