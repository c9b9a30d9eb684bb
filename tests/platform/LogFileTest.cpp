#include "platform/LogFile.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/TestTempDirectory.h"

// A log is appended to or started afresh as fopen would, but a link at its
// name is refused and what it points to stays as it was.
TEST(LogFile, AppendsOrTruncatesAndNeverWritesThroughALink)
{
    TTestTempDirectory dir;
    const auto write = [](const std::filesystem::path& path, bool bAppend, const char* text) {
        std::FILE* f = platform::OpenLogFile(path, bAppend);
        if (!f)
            return false;
        std::fputs(text, f);
        return std::fclose(f) == 0;
    };
    ASSERT_TRUE(write(dir / "a.log", true, "one\n"));
    ASSERT_TRUE(write(dir / "a.log", true, "two\n"));
    EXPECT_EQ(ReadTextFile(dir / "a.log"), "one\ntwo\n");
    ASSERT_TRUE(write(dir / "a.log", false, "new\n"));
    EXPECT_EQ(ReadTextFile(dir / "a.log"), "new\n");

    WriteTextFile(dir / "victim", "keep\n");
    std::filesystem::create_symlink(dir / "victim", dir / "link.log");
    for (const bool bAppend : {true, false}) {
        errno = 0;
        EXPECT_EQ(platform::OpenLogFile(dir / "link.log", bAppend), nullptr);
        EXPECT_EQ(errno, ELOOP);
    }
    EXPECT_EQ(ReadTextFile(dir / "victim"), "keep\n");
}
