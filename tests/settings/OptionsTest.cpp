#include "settings/Options.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramDirectory.h"
#include "platform/ProgramLog.h"
#include "platform/TestTempDirectory.h"

namespace {

constexpr uint64_t GiB = uint64_t(1) << 30;

struct TShownBox {
    std::string m_text;
    std::string m_caption;
    unsigned m_flags;
};

// Each test reads its own options.ini in a fresh folder and records the boxes
// instead of showing them; the settings go back to their defaults afterwards.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned flags) {
            m_boxes.push_back({text, caption, flags});
            return static_cast<int>(platform::IDOK);
        });
    }

    void TearDown() override
    {
        ReadOptions(m_dir / "none.ini", 16 * GiB);
        platform::SetMessageBoxHandler(nullptr);
    }

    std::filesystem::path File() const { return m_dir / "options.ini"; }

    std::vector<std::string> Read(const std::string& text, uint64_t total = 16 * GiB)
    {
        WriteTextFile(File(), text);
        return ReadOptions(File(), total);
    }

    std::string Written(const std::string& key) const
    {
        return platform::TPrivateProfile::Load(File()).GetValue("chess", key).value_or("<missing>");
    }

    TTestTempDirectory m_dir;
    std::vector<TShownBox> m_boxes;
};

void ExpectAllDefaults()
{
    EXPECT_EQ(LanguageId, 1);
    EXPECT_TRUE(QuickMode);
    EXPECT_FALSE(WarningOnLichessDataRepetition);
    EXPECT_EQ(SchedulerLevels, 6);
    EXPECT_FALSE(CheckTempRegCoherency);
    EXPECT_TRUE(CustomScheduler);
    EXPECT_TRUE(SchedulerThreadPool);
    EXPECT_EQ(ObserverLevels, 0);
    EXPECT_EQ(LichessLevels, 1);
    EXPECT_EQ(WarnAboutSecondInstanceOfProgram, 2);
    EXPECT_FALSE(PromptHeuristics);
    EXPECT_EQ(MaxMemRatioForTempReg, 20);
    EXPECT_FALSE(ClearRegisterOnStartSolving);
    EXPECT_EQ(MaxMemRatioForPrecalculatedData, 20);
    EXPECT_TRUE(LetAnalyzeTheSameMoveInTwoThreads);
    EXPECT_FALSE(CommentCompatibilityMode);
    EXPECT_TRUE(ShowMainVariant);
    EXPECT_EQ(UseMainVariantAsSortIndications, 0);
    EXPECT_FALSE(LogMoves);
    EXPECT_FALSE(RegisterInfoLog);
    EXPECT_FALSE(TryRelaxSpecialHeuristicsLog);
    EXPECT_EQ(MinimizeToTray, 2);
    EXPECT_EQ(AskForGlobalRegisterRecompression, 0);
    EXPECT_EQ(UseDataPackedForRandomAccess, 2);
    EXPECT_TRUE(GlobalRegisterForceDiskAccess);
    EXPECT_EQ(PrecalcPath, "");
    EXPECT_FALSE(AskIfSaveAfterDecompressAllToMem);
    EXPECT_EQ(MultithreadingLevels, 1);
    EXPECT_FALSE(LogToFileTmpRegLoad);
    EXPECT_FALSE(CustomizedVersion);
    EXPECT_FALSE(EnableManualEngineControl);
    EXPECT_FALSE(ScalingWarningDismissed);
    EXPECT_EQ(UsePredefinedIndications, 0);
    EXPECT_EQ(AutoSaveMinutes, 240);
    EXPECT_EQ(AutoSaveMB, 256);
}

} // namespace

TEST_F(OptionsTest, MissingFileOrSectionGivesEveryDefault)
{
    EXPECT_TRUE(ReadOptions(m_dir / "none.ini", 16 * GiB).empty());
    ExpectAllDefaults();

    Read("[chess]\nLanguageId=0\nQuickMode=0\nSchedulerLevels=2\nAutoSaveMB=1\nPrecalcPath=/data\n");
    EXPECT_TRUE(Read("[other]\nLanguageId=0\nQuickMode=0\n").empty());
    ExpectAllDefaults();
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(OptionsTest, ValuesRoundTripWithTheirWriteRules)
{
    Read("[chess]\n"
         "SchedulerLevels=5\n"
         "UseMainVariantAsSortIndications=257\n"
         "WarnAboutSecondInstanceOfProgram=5\n"
         "MultithreadingLevels=3\n"
         "LichessLevels=-1\n"
         "ObserverLevels=70000\n"
         "UsePredefinedIndications=9\n"
         "QuickMode=-3\n"
         "MaxMemRatioForTempReg=300\n");
    EXPECT_EQ(SchedulerLevels, 6);
    EXPECT_EQ(UseMainVariantAsSortIndications, 2); // any value but 0 and 1, not only its low byte
    EXPECT_EQ(WarnAboutSecondInstanceOfProgram, 5);
    EXPECT_EQ(MultithreadingLevels, 3);
    EXPECT_EQ(LichessLevels, -1);
    EXPECT_EQ(ObserverLevels, 70000 - 65536);
    EXPECT_EQ(UsePredefinedIndications, 9);
    EXPECT_TRUE(QuickMode);
    EXPECT_EQ(MaxMemRatioForTempReg, 44); // 300 keeps its low 8 bits

    ASSERT_TRUE(WriteOptions(File()));
    EXPECT_EQ(Written("SchedulerLevels"), "5");
    EXPECT_EQ(Written("UseMainVariantAsSortIndications"), "2");
    EXPECT_EQ(Written("WarnAboutSecondInstanceOfProgram"), "2");
    EXPECT_EQ(Written("MultithreadingLevels"), "3");
    EXPECT_EQ(Written("LichessLevels"), "-1");
    EXPECT_EQ(Written("ObserverLevels"), "4464");
    EXPECT_EQ(Written("UsePredefinedIndications"), "2");
    EXPECT_EQ(Written("QuickMode"), "1");
    EXPECT_EQ(Written("MaxMemRatioForTempReg"), "44");

    // Written values read back to the same settings.
    ReadOptions(File(), 16 * GiB);
    EXPECT_EQ(SchedulerLevels, 6);
    EXPECT_EQ(WarnAboutSecondInstanceOfProgram, 2);
    EXPECT_EQ(LichessLevels, -1);
    EXPECT_EQ(ObserverLevels, 4464);
}

TEST_F(OptionsTest, SchedulerLevelsWrapLikeTheSetting)
{
    Read("[chess]\nSchedulerLevels=65535\n");
    EXPECT_EQ(SchedulerLevels, 0);
    ASSERT_TRUE(WriteOptions(File()));
    EXPECT_EQ(Written("SchedulerLevels"), "-1");
    ReadOptions(File(), 16 * GiB);
    EXPECT_EQ(SchedulerLevels, 0);
}

TEST_F(OptionsTest, MemoryLimitsFollowThePhysicalMemory)
{
    Read("[chess]\nMaxMemRatioForTempReg=20\n");
    EXPECT_EQ(TempRegMemoryLimitMB, 3276u);
    EXPECT_EQ(SchedulerMemoryLimitMB, 3276u);
    EXPECT_EQ(PrecalcMemoryLimitBytes, 3435973836u); // 20 * 16 GiB / 100

    Read("[chess]\nMaxMemRatioForTempReg=300\nMaxMemRatioForPrecalculatedData=0\n", 16 * GiB + 1048575);
    EXPECT_EQ(TempRegMemoryLimitMB, 16384u * 44 / 100);
    EXPECT_EQ(PrecalcMemoryLimitBytes, 0u);

    // No 32-bit overflow on large machines.
    EXPECT_EQ(ComputeTempRegMemoryLimitMB(4096 * GiB, 255), 4096u * 1024 * 255 / 100);
    EXPECT_EQ(ComputePrecalcMemoryLimitBytes(4096 * GiB, 255), 4096 * GiB * 255 / 100);
    EXPECT_EQ(ComputeSchedulerMemoryLimitMB(4096 * GiB), 4096u * 1024 / 5);
}

TEST_F(OptionsTest, RecompressionAskIsLoweredWithOneWarning)
{
    Read("[chess]\nUseDataPackedForRandomAccess=1\nAskForGlobalRegisterRecompression=2\n");
    EXPECT_EQ(AskForGlobalRegisterRecompression, 1);
    EXPECT_EQ(UseDataPackedForRandomAccess, 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_caption, "Warning");
    EXPECT_EQ(m_boxes[0].m_text,
              "Value of parameter AskForGlobalRegisterRecompression should not be greater than UseDataPackedForRandomAccess.");
    EXPECT_EQ(m_boxes[0].m_flags, static_cast<unsigned>(platform::MB_ICONINFORMATION));
}

TEST_F(OptionsTest, LogMovesWarningFollowsTheLanguage)
{
    const std::string english = "Program has been opened with the option to write log of full analysis - this option "
                                "is not recommended (it makes solving last much longer and produces large log files)";
    Read("[chess]\nLogMoves=1\n");
    Read("[chess]\nLogMoves=1\nLanguageId=2\n");
    Read("[chess]\nLogMoves=1\nLanguageId=0\n");
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[0].m_caption, "Warning");
    EXPECT_EQ(m_boxes[0].m_text, english);
    EXPECT_EQ(m_boxes[1].m_caption, "Увага");
    EXPECT_EQ(m_boxes[1].m_text, english);
    EXPECT_EQ(m_boxes[2].m_caption, "Ostrzeżenie");
    EXPECT_NE(m_boxes[2].m_text, english);
}

// A value without digits reads as 0, as the profile functions read it, and
// no box is shown: the options dialog is where ranges are checked.
TEST_F(OptionsTest, AValueWithoutDigitsReadsAsZeroWithoutABox)
{
    std::vector<std::string> bad = Read("[chess]\n"
                                        "QuickMode=yes\n"
                                        "AutoSaveMinutes=abc\n"
                                        "MaxMemRatioForTempReg=\n"
                                        "AutoSaveMB=12abc\n"
                                        "MinimizeToTray=\"1\"\n");
    EXPECT_EQ(bad, (std::vector<std::string> {"QuickMode", "AutoSaveMinutes"}));
    EXPECT_FALSE(QuickMode); // its default is on
    EXPECT_EQ(AutoSaveMinutes, 0);
    EXPECT_EQ(MaxMemRatioForTempReg, 20); // empty: the default, not an error
    EXPECT_EQ(AutoSaveMB, 12);            // leading digits count
    EXPECT_EQ(MinimizeToTray, 1);
    EXPECT_TRUE(m_boxes.empty());
}

// A settings file past its bound (a sparse one costs no disk) is not read
// at all: every default holds, without a box, the log says why, and a write
// leaves it be.
TEST_F(OptionsTest, AHugeSettingsFileIsNotReadAndSaysWhy)
{
    platform::SetProgramDirectory(m_dir.Path());
    WriteTextFile(File(), "[chess]\nLanguageId=0\nAutoSaveMB=12\n");
    std::filesystem::resize_file(File(), 64u << 20);
    ReadOptions(File(), 16 * GiB);
    ExpectAllDefaults();
    EXPECT_TRUE(m_boxes.empty());
    std::ifstream log(platform::GetProgramLogPath());
    const std::string logText((std::istreambuf_iterator<char>(log)), {});
    platform::SetProgramDirectory({});
    EXPECT_NE(logText.find(File().string() + " cannot be read (larger than 1 MB)"), std::string::npos) << logText;
    EXPECT_FALSE(platform::WritePrivateProfileStrings("chess", {{"LanguageId", "2"}}, File()));
    EXPECT_EQ(std::filesystem::file_size(File()), 64u << 20);
}

// Read to its end, a settings file of gigabytes would take the start's
// memory: here a sparse one of 4 GB, in a process of at most 1 GB, which a
// whole read ends with an allocation failure.  Refused unread, it leaves
// every default and the start goes on.
TEST_F(OptionsTest, AFileLargerThanTheMemoryLeavesTheStartStanding)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit a bounded address space";
#endif
    WriteTextFile(File(), "[chess]\nLanguageId=0\nAutoSaveMB=12\n");
    std::filesystem::resize_file(File(), uint64_t{4} << 30);
    const auto readInOneGigabyte = [](const std::filesystem::path& file) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t{1} << 30;
        setrlimit(RLIMIT_AS, &limit);
        ReadOptions(file, 16 * GiB);
        std::_Exit(AutoSaveMB.load() == 256 && LanguageId.load() == 1 ? 0 : 3);
    };
    EXPECT_EXIT(readInOneGigabyte(File()), ::testing::ExitedWithCode(0), "");
}

TEST_F(OptionsTest, PrecalcPathIsCutTo254Characters)
{
    Read("[chess]\nPrecalcPath=" + std::string(300, 'x') + "\n");
    EXPECT_EQ(PrecalcPath, std::string(254, 'x'));
    Read("[chess]\nPrecalcPath=\"/mnt/tablice końcowe\"\n");
    EXPECT_EQ(PrecalcPath, "/mnt/tablice końcowe");
    Read("[chess]\nPrecalcPath=\n");
    EXPECT_EQ(PrecalcPath, "");
}

TEST_F(OptionsTest, WriteKeepsUnknownKeysAndComments)
{
    Read("; Torvale settings\r\n"
         "[chess]\r\n"
         "LanguageId=0\r\n"
         "QuickMode=1\r\n"
         "; experimental\r\n"
         "FutureKey=abc\r\n"
         "PrecalcPath=/data/precalc\r\n"
         "\r\n"
         "[window]\r\n"
         "QuickMode=1\r\n");
    QuickMode = false;
    AutoSaveMB = 512;
    ASSERT_TRUE(WriteOptions(File()));

    std::string text = ReadTextFile(File());
    const std::string head = "; Torvale settings\r\n"
                             "[chess]\r\n"
                             "LanguageId=0\r\n"
                             "QuickMode=0\r\n"
                             "; experimental\r\n"
                             "FutureKey=abc\r\n"
                             "PrecalcPath=/data/precalc\r\n";
    const std::string tail = "\r\n[window]\r\nQuickMode=1\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    ASSERT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(Written("AutoSaveMB"), "512");

    ReadOptions(File(), 16 * GiB);
    EXPECT_FALSE(QuickMode);
    EXPECT_EQ(LanguageId, 0);
    EXPECT_EQ(PrecalcPath, "/data/precalc");
}

TEST_F(OptionsTest, WriteAddsTheDialogKeysInOrder)
{
    ReadOptions(m_dir / "none.ini", 16 * GiB);
    ASSERT_TRUE(WriteOptions(File()));
    EXPECT_EQ(ReadTextFile(File()), "[chess]\n"
                                    "QuickMode=1\n"
                                    "SchedulerLevels=5\n"
                                    "CustomScheduler=1\n"
                                    "SchedulerThreadPool=1\n"
                                    "ObserverLevels=0\n"
                                    "LichessLevels=1\n"
                                    "WarnAboutSecondInstanceOfProgram=2\n"
                                    "PromptHeuristics=0\n"
                                    "MaxMemRatioForTempReg=20\n"
                                    "ClearRegisterOnStartSolving=0\n"
                                    "GlobalRegisterForceDiskAccess=1\n"
                                    "MaxMemRatioForPrecalculatedData=20\n"
                                    "CommentCompatibilityMode=0\n"
                                    "ShowMainVariant=1\n"
                                    "UseMainVariantAsSortIndications=0\n"
                                    "LogMoves=0\n"
                                    "LetAnalyzeTheSameMoveInTwoThreads=1\n"
                                    "RegisterInfoLog=0\n"
                                    "TryRelaxSpecialHeuristicsLog=0\n"
                                    "MinimizeToTray=2\n"
                                    "MultithreadingLevels=1\n"
                                    "EnableManualEngineControl=0\n"
                                    "UsePredefinedIndications=0\n"
                                    "AutoSaveMinutes=240\n"
                                    "AutoSaveMB=256\n");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(OptionsTest, WriteFailureIsReported)
{
    EXPECT_FALSE(WriteOptions(m_dir / "missing" / "options.ini"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_caption, "Error");
    EXPECT_NE(m_boxes[0].m_text.find("Error writing to file"), std::string::npos);
}

TEST_F(OptionsTest, OptionsFileLivesInTheProgramDirectory)
{
    platform::SetProgramDirectory(m_dir.Path());
    EXPECT_EQ(GetOptionsFilePath(), m_dir / "options.ini");
    platform::SetProgramDirectory({});
    EXPECT_EQ(GetOptionsFilePath(), std::filesystem::current_path() / "options.ini");
    EXPECT_EQ(platform::GetProgramDirectory(), std::filesystem::current_path());
    platform::SetProgramDirectory({});
}

// The problem databases' addresses are settings: a moved database is one
// line of options.ini away, and the defaults keep the links working.
TEST_F(OptionsTest, ProblemDatabaseAddressesComeFromTheSettings)
{
    Read("[chess]\nPdbAddress=https://example.org/pdb/\n");
    EXPECT_EQ(PdbAddress, "https://example.org/pdb/");
    EXPECT_EQ(YacpdbAddress, "https://www.yacpdb.org");
}
