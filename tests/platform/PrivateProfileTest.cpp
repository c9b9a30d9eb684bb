#include "platform/PrivateProfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestTempDirectory.h"

using platform::ParseProfileInt;
using platform::TPrivateProfile;

TEST(PrivateProfile, IntegerConversionFollowsTheWindowsFunction)
{
    struct TCase {
        const char* m_text;
        uint32_t m_value;
        bool m_bDigits;
    };
    const TCase cases[] = {
        {"0", 0, true},
        {"42", 42, true},
        {"007", 7, true},
        {"-1", 0xFFFFFFFFu, true},
        {"+1", 1, true},
        {"  12", 12, true},
        {"4294967296", 0, true},
        {"4294967297", 1, true},
        {"-4294967297", 0xFFFFFFFFu, true},
        {"42A94967297", 42, true},
        {"12abc", 12, true},
        {"1.9", 1, true},
        {"0x10", 0, true}, // decimal only: stops at the 'x'
        {"B4294967297", 0, false},
        {"abc", 0, false},
        {"- 5", 0, false},
        {"--5", 0, false},
        {"-", 0, false},
        {"", 0, false},
    };
    for (const TCase& c : cases) {
        uint32_t value = 12345;
        EXPECT_EQ(ParseProfileInt(c.m_text, value), c.m_bDigits) << c.m_text;
        EXPECT_EQ(value, c.m_value) << c.m_text;
    }
}

TEST(PrivateProfile, LookupIgnoresCaseBlanksQuotesAndComments)
{
    TPrivateProfile profile = TPrivateProfile::FromText("\xEF\xBB\xBF"
                                                        "Orphan=1\r\n"
                                                        "; Key=comment\r\n"
                                                        "[ Chess ]\r\n"
                                                        "  quickmode =  7  \r\n"
                                                        "Quoted=\"a b \"\r\n"
                                                        "Single='x'\r\n"
                                                        "Lone=\"\r\n"
                                                        "NoEquals\r\n"
                                                        "Empty=\r\n"
                                                        "Twice=first\r\n"
                                                        "Twice=second\r\n"
                                                        "[other]\r\n"
                                                        "Other=1\r\n"
                                                        "[chess]\r\n"
                                                        "Late=1\r\n");
    EXPECT_EQ(profile.GetValue("chess", "QuickMode"), "7");
    EXPECT_EQ(profile.GetValue("CHESS", "QUICKMODE"), "7");
    EXPECT_EQ(profile.GetValue("chess", "Quoted"), "a b ");
    EXPECT_EQ(profile.GetValue("chess", "Single"), "x");
    EXPECT_EQ(profile.GetValue("chess", "Lone"), "\"");
    EXPECT_EQ(profile.GetValue("chess", "Empty"), "");
    EXPECT_EQ(profile.GetValue("chess", "Twice"), "first");
    EXPECT_EQ(profile.GetValue("other", "Other"), "1");
    EXPECT_EQ(profile.GetValue("chess", "NoEquals"), std::nullopt);
    EXPECT_EQ(profile.GetValue("chess", "Orphan"), std::nullopt); // before any section
    EXPECT_EQ(profile.GetValue("chess", "; Key"), std::nullopt);
    EXPECT_EQ(profile.GetValue("chess", "Other"), std::nullopt);
    EXPECT_EQ(profile.GetValue("chess", "Late"), std::nullopt); // only the first [chess] counts
    EXPECT_EQ(profile.GetValue("missing", "QuickMode"), std::nullopt);

    EXPECT_EQ(profile.GetInt("chess", "QuickMode", 3), 7u);
    EXPECT_EQ(profile.GetInt("chess", "Empty", 3), 3u);
    EXPECT_EQ(profile.GetInt("chess", "Missing", -1), 0xFFFFFFFFu);
    bool bNotNumber = false;
    EXPECT_EQ(profile.GetInt("chess", "Single", 3, &bNotNumber), 0u);
    EXPECT_TRUE(bNotNumber);
    EXPECT_EQ(profile.GetInt("chess", "QuickMode", 3, &bNotNumber), 7u);
    EXPECT_FALSE(bNotNumber);
}

TEST(PrivateProfile, IntegerValueIsReadFromItsFirst29Characters)
{
    TPrivateProfile profile = TPrivateProfile::FromText("[s]\nk=" + std::string(29, '0') + "5\n");
    EXPECT_EQ(profile.GetInt("s", "k", 9), 0u);
}

TEST(PrivateProfile, MissingFileGivesDefaults)
{
    TTestTempDirectory dir;
    std::filesystem::path file = dir / "none.ini";
    EXPECT_EQ(platform::GetPrivateProfileInt("chess", "LanguageId", 1, file), 1u);
    EXPECT_EQ(platform::GetPrivateProfileString("chess", "PrecalcPath", "def", file), "def");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A pipe in the file's place is refused at once: a reader that waited for a
// writer would hang the program's start.  The watcher lets such a reader go
// on, so that the fault shows as a failure and not as a hang.
TEST(PrivateProfile, APipeInTheFilesPlaceIsRefusedWithoutWaiting)
{
    TTestTempDirectory dir;
    const std::filesystem::path fifo = dir / "options.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> bLoaded{false}, bReleased{false};
    std::thread watcher([&] {
        for (int i = 0; i < 200 && !bLoaded.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (bLoaded.load())
            return;
        // Succeeds only while a reader has the pipe open, and lets it go on.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            bReleased.store(true);
            ::close(fd);
        }
    });
    std::string error;
    TPrivateProfile::Load(fifo, &error);
    bLoaded.store(true);
    watcher.join();
    EXPECT_FALSE(bReleased.load());
    EXPECT_EQ(error, "not a regular file");
}

TEST(PrivateProfile, StringIsCutToCodePoints)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "a.ini", "[s]\nk=żółw\n");
    EXPECT_EQ(platform::GetPrivateProfileString("s", "k", "", dir / "a.ini", 3), "żół");
    EXPECT_EQ(platform::GetPrivateProfileString("s", "k", "", dir / "a.ini"), "żółw");
}

TEST(PrivateProfile, WriteKeepsEveryOtherByte)
{
    TTestTempDirectory dir;
    std::filesystem::path file = dir / "options.ini";
    WriteTextFile(file, "; my settings\r\n"
                        "[chess]\r\n"
                        "QuickMode = 1\r\n"
                        "UnknownKey=keep me\r\n"
                        "; about levels\r\n"
                        "\r\n"
                        "[other]\r\n"
                        "QuickMode=9\r\n");

    ASSERT_TRUE(platform::WritePrivateProfileString("chess", "quickmode", "0", file));
    ASSERT_TRUE(platform::WritePrivateProfileString("chess", "NewKey", "5", file));
    ASSERT_TRUE(platform::WritePrivateProfileString("third", "A", "b c", file));
    EXPECT_EQ(ReadTextFile(file), "; my settings\r\n"
                                  "[chess]\r\n"
                                  "QuickMode = 0\r\n"
                                  "UnknownKey=keep me\r\n"
                                  "; about levels\r\n"
                                  "NewKey=5\r\n"
                                  "\r\n"
                                  "[other]\r\n"
                                  "QuickMode=9\r\n"
                                  "[third]\r\n"
                                  "A=b c\r\n");
    EXPECT_EQ(platform::GetPrivateProfileInt("chess", "QuickMode", 7, file), 0u);
    EXPECT_EQ(platform::GetPrivateProfileInt("other", "QuickMode", 7, file), 9u);
    EXPECT_EQ(platform::GetPrivateProfileString("third", "a", "", file), "b c");
}

TEST(PrivateProfile, WriteCreatesAFileOrExtendsOneWithoutFinalLineEnd)
{
    TTestTempDirectory dir;
    ASSERT_TRUE(platform::WritePrivateProfileString("chess", "LanguageId", "0", dir / "new.ini"));
    EXPECT_EQ(ReadTextFile(dir / "new.ini"), "[chess]\nLanguageId=0\n");

    WriteTextFile(dir / "open.ini", "[chess]\nA=1");
    ASSERT_TRUE(platform::WritePrivateProfileString("chess", "B", "2", dir / "open.ini"));
    EXPECT_EQ(ReadTextFile(dir / "open.ini"), "[chess]\nA=1\nB=2");

    WriteTextFile(dir / "other.ini", "[x]\nA=1");
    ASSERT_TRUE(platform::WritePrivateProfileString("chess", "B", "2", dir / "other.ini"));
    EXPECT_EQ(ReadTextFile(dir / "other.ini"), "[x]\nA=1\n[chess]\nB=2\n");

    WriteTextFile(dir / "novalue.ini", "[chess]\n  A\n");
    ASSERT_TRUE(platform::WritePrivateProfileString("chess", "a", "3", dir / "novalue.ini"));
    EXPECT_EQ(ReadTextFile(dir / "novalue.ini"), "[chess]\na=3\n");
}

TEST(PrivateProfile, WriteRefusesWhatTheFormatCannotHold)
{
    TTestTempDirectory dir;
    std::filesystem::path file = dir / "options.ini";
    const std::string original = "[chess]\nA=1\n";
    WriteTextFile(file, original);
    EXPECT_FALSE(platform::WritePrivateProfileString("chess", "A", "1\n[evil]\nB=2", file));
    EXPECT_FALSE(platform::WritePrivateProfileString("chess", "A=B", "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileString("chess", "", "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileString("ch]ess", "A", "1", file));
    EXPECT_FALSE(platform::WritePrivateProfileStrings("chess", {{"A", "2"}, {"B\r", "3"}}, file));
    EXPECT_EQ(ReadTextFile(file), original);
}

TEST(PrivateProfile, WriteFailsCleanlyWhenTheFolderIsMissing)
{
    TTestTempDirectory dir;
    EXPECT_FALSE(platform::WritePrivateProfileString("chess", "A", "1", dir / "no" / "options.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// A symbolic link at the settings file's name may lead to somebody else's
// file: the write is refused and what it points to stays as it was.
TEST(PrivateProfile, AWriteThroughASymlinkIsRefused)
{
    TTestTempDirectory dir;
    WriteTextFile(dir / "real.ini", "[chess]\nA=1\n");
    std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
    EXPECT_FALSE(platform::WritePrivateProfileString("chess", "A", "2", dir / "link.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(ReadTextFile(dir / "real.ini"), "[chess]\nA=1\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 2);
}

namespace {
std::string ThreadKey(int thread, int i)
{
    std::string key = "K";
    key += std::to_string(thread);
    key += '_';
    key += std::to_string(i);
    return key;
}
} // namespace

TEST(PrivateProfile, ConcurrentWritersLoseNoKey)
{
    TTestTempDirectory dir;
    std::filesystem::path file = dir / "options.ini";
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &file] {
            for (int i = 0; i < 10; ++i)
                platform::WritePrivateProfileString("chess", ThreadKey(t, i), std::to_string(i), file);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    TPrivateProfile profile = TPrivateProfile::Load(file);
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(profile.GetInt("chess", ThreadKey(t, i), -1), static_cast<uint32_t>(i));
}

TEST(PrivateProfile, WritersInSeveralProgramsLoseNoKey)
{
    TTestTempDirectory dir;
    const std::filesystem::path file = dir / "options.ini";
    constexpr int PROGRAMS = 6;
    constexpr int KEYS = 25;
    std::vector<pid_t> children;
    for (int c = 0; c < PROGRAMS; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool bOk = true;
            for (int i = 0; i < KEYS; ++i)
                bOk = platform::WritePrivateProfileString("chess", ThreadKey(c, i), std::to_string(i), file) && bOk;
            _exit(bOk ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TPrivateProfile profile = TPrivateProfile::Load(file);
    for (int c = 0; c < PROGRAMS; ++c)
        for (int i = 0; i < KEYS; ++i)
            EXPECT_EQ(profile.GetInt("chess", ThreadKey(c, i), -1), static_cast<uint32_t>(i));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(PrivateProfile, NewFileTakesItsModeFromTheUmask)
{
    TTestTempDirectory dir;
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        const std::filesystem::path file = dir / ("new" + std::to_string(mask) + ".ini");
        const mode_t previous = umask(mask);
        const bool bWritten = platform::WritePrivateProfileString("chess", "A", "1", file);
        umask(previous);
        ASSERT_TRUE(bWritten);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
    }
    // A write that stores nothing leaves no file behind.
    EXPECT_FALSE(platform::WritePrivateProfileString("chess", "A=", "1", dir / "refused.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "refused.ini"));
}
