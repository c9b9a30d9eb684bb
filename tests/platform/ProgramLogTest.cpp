#include "platform/ProgramLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/MessageBoxRecorder.h"
#include "platform/ProgramDirectory.h"
#include "platform/SystemInfo.h"
#include "platform/TestTempDirectory.h"

namespace {

// Log lines with a fixed clock, UTC time and the log in a fresh folder.
class ProgramLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_bHadTz = tz != nullptr;
        if (m_bHadTz)
            m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        platform::SetProgramDirectory(m_dir.Path());
        // 2024-03-05 07:08:09 UTC
        platform::SetProgramLogClock([] { return std::chrono::system_clock::from_time_t(1709622489); });
        m_prefix = "2024-03-05 07:08:09, " + std::to_string(platform::GetCurrentProcessId()) + ": ";
    }

    void TearDown() override
    {
        platform::SetProgramLogClock(nullptr);
        platform::SetProgramDirectory({});
        if (m_bHadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    std::string Log() const { return ReadTextFile(m_dir / "zadodERO.log"); }

    TTestTempDirectory m_dir;
    std::string m_prefix;
    bool m_bHadTz = false;
    std::string m_oldTz;
};

std::string LineText(int thread, int line)
{
    std::string text = std::to_string(thread);
    text += " line ";
    text += std::to_string(line);
    return text;
}

} // namespace

TEST_F(ProgramLogTest, LinesHaveStampProcessIdAndMessage)
{
    EXPECT_EQ(platform::GetProgramLogPath(), m_dir / "zadodERO.log");
    ASSERT_TRUE(platform::WriteProgramLog("Program opened (%s)", "/opt/torvale/torvale"));
    ASSERT_TRUE(platform::WriteProgramLog("100% sure %s %d"));
    ASSERT_TRUE(platform::WriteProgramLog("Engine has completed: %s\n", "50%% %s"));
    ASSERT_TRUE(platform::WriteProgramLog("Program close (%s)", "/opt/torvale/torvale"));
    EXPECT_EQ(Log(), m_prefix + "Program opened (/opt/torvale/torvale)\n" +
                         m_prefix + "100% sure %s %d\n" +
                         m_prefix + "Engine has completed: 50%% %s\n\n" +
                         m_prefix + "Program close (/opt/torvale/torvale)\n");
}

TEST_F(ProgramLogTest, EngineLinesNameTheMateLengthAndMode)
{
    const char* placement = "8/8/8/8/8/1K6/8/k1Q5";
    struct TCase {
        unsigned m_nPlies;
        int m_mode;
        const char* m_expected;
    };
    const TCase cases[] = {
        {5, 1, "8/8/8/8/8/1K6/8/k1Q5 #3 (AllSolutions) : Engine has completed: b3-b2"},
        {4, 2, "8/8/8/8/8/1K6/8/k1Q5 #3 (BruteForce) : Engine has completed: b3-b2"},
        {1, 3, "8/8/8/8/8/1K6/8/k1Q5 #1 (HybridBruteForce) : Engine has completed: b3-b2"},
        {25, 0, "8/8/8/8/8/1K6/8/k1Q5 #13: Engine has completed: b3-b2"},
        {25, 7, "8/8/8/8/8/1K6/8/k1Q5 #13: Engine has completed: b3-b2"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(platform::FormatEngineLogMessage(placement, c.m_nPlies, "Engine has completed: %s", "b3-b2", c.m_mode),
                  c.m_expected);

    ASSERT_TRUE(platform::LogEngineCompleted(placement, 5, "Engine stopped: %s", "stopped", 1));
    EXPECT_EQ(Log(), m_prefix + "8/8/8/8/8/1K6/8/k1Q5 #3 (AllSolutions) : Engine stopped: stopped\n");
}

TEST_F(ProgramLogTest, ConcurrentLinesNeverMix)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                platform::WriteProgramLog("thread %s", LineText(t, i));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::istringstream lines(Log());
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.compare(0, m_prefix.size(), m_prefix), 0) << line;
        seen.insert(line.substr(m_prefix.size()));
    }
    EXPECT_EQ(seen.size(), 400u);
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(seen.count("thread " + LineText(t, i)), 1u);
}

TEST_F(ProgramLogTest, UnwritableLogLosesTheLineQuietly)
{
    platform::SetProgramDirectory(m_dir / "missing");
    EXPECT_FALSE(platform::WriteProgramLog("Program opened (%s)", "x"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
}

// A link at the log's name is not written through.
TEST_F(ProgramLogTest, ALinkAtTheLogsNameIsNotFollowed)
{
    WriteTextFile(m_dir / "victim", "keep\n");
    std::filesystem::create_symlink(m_dir / "victim", platform::GetProgramLogPath());
    EXPECT_FALSE(platform::WriteProgramLog("a line"));
    EXPECT_EQ(ReadTextFile(m_dir / "victim"), "keep\n");
}

// A line that cannot be written is lost without a box: the writer is told,
// and nothing else of the program hears of it.
TEST_F(ProgramLogTest, ALostLineShowsNoBox)
{
    TMessageBoxRecorder recorder;
    std::filesystem::create_directory(m_dir / "zadodERO.log"); // a folder where the log should be
    EXPECT_FALSE(platform::WriteProgramLog("Program opened (%s)", "x"));
    EXPECT_FALSE(platform::WriteProgramLog("Program close (%s)", "x"));
    // A box posted after the writes comes; none from the log came with it.
    platform::PostMessageBox("after the log", "Test", platform::MB_ICONINFORMATION);
    const std::vector<std::string> boxes = recorder.WaitForText("after the log");
    EXPECT_EQ(boxes, std::vector<std::string>{"after the log"});
}


// The log names the program's own file, also when it was started by a name
// found through PATH: the running test binary here.
TEST(ProgramLog, TheProgramsOwnFileIsKnownHoweverItWasStarted)
{
    const std::filesystem::path self = platform::GetExecutablePath();
    EXPECT_TRUE(self.is_absolute()) << self;
    EXPECT_TRUE(std::filesystem::is_regular_file(self)) << self;
    EXPECT_EQ(self.filename().string().rfind("test_platform", 0), 0u) << self;
}
