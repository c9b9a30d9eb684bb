#include "settings/Options.h"

#include <string_view>
#include <utility>

#include "platform/CodePoints.h"
#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramLog.h"
#include "platform/ProgramDirectory.h"
#include "platform/SystemInfo.h"
#include "settings/LangText.h"

std::atomic<int32_t> LanguageId {1};
std::atomic<bool> QuickMode {true};
std::atomic<bool> WarningOnLichessDataRepetition {false};
std::atomic<uint16_t> SchedulerLevels {6};
std::atomic<bool> CheckTempRegCoherency {false};
std::atomic<bool> CustomScheduler {true};
std::atomic<bool> SchedulerThreadPool {true};
std::atomic<int16_t> ObserverLevels {0};
std::atomic<int16_t> LichessLevels {1};
std::atomic<uint8_t> WarnAboutSecondInstanceOfProgram {2};
std::atomic<bool> PromptHeuristics {false};
std::atomic<uint8_t> MaxMemRatioForTempReg {20};
std::atomic<bool> ClearRegisterOnStartSolving {false};
std::atomic<uint8_t> MaxMemRatioForPrecalculatedData {20};
std::atomic<bool> LetAnalyzeTheSameMoveInTwoThreads {true};
std::atomic<bool> CommentCompatibilityMode {false};
std::atomic<bool> ShowMainVariant {true};
std::atomic<uint8_t> UseMainVariantAsSortIndications {0};
std::atomic<bool> LogMoves {false};
std::atomic<bool> RegisterInfoLog {false};
std::atomic<bool> TryRelaxSpecialHeuristicsLog {false};
std::atomic<uint8_t> MinimizeToTray {2};
std::atomic<uint8_t> AskForGlobalRegisterRecompression {0};
std::atomic<uint8_t> UseDataPackedForRandomAccess {2};
std::atomic<bool> GlobalRegisterForceDiskAccess {true};
std::string PrecalcPath;
std::string YacpdbAddress;
std::string PdbAddress;
std::string MesonAddress;
std::string AlbrechtAddress;
std::string GameknotAddress;
std::string ChessStarAddress;
std::string ServerMessagesAddress;
std::string FaqPageAddress;
std::string WebSiteAddress;
std::string ContactAddress;
std::atomic<bool> AskIfSaveAfterDecompressAllToMem {false};
std::atomic<uint8_t> MultithreadingLevels {1};
std::atomic<bool> LogToFileTmpRegLoad {false};
std::atomic<bool> CustomizedVersion {false};
std::atomic<bool> EnableManualEngineControl {false};
std::atomic<bool> ScalingWarningDismissed {false};
std::atomic<uint8_t> UsePredefinedIndications {0};
std::atomic<int32_t> AutoSaveMinutes {240};
std::atomic<int32_t> AutoSaveMB {256};
std::atomic<uint32_t> LastProcessedMsgId {0};

std::atomic<uint32_t> TempRegMemoryLimitMB {0};
std::atomic<uint32_t> SchedulerMemoryLimitMB {0};
std::atomic<uint64_t> PrecalcMemoryLimitBytes {0};
std::atomic<int64_t> g_nPrecalcMemoryBudget {-1};

namespace {

constexpr size_t PrecalcPathMaxChars = 254;

// Reads numbers the way the Windows profile functions do: a value without any
// digit is 0; its key is remembered for the caller.
class TOptionsReader {
public:
    TOptionsReader(const platform::TPrivateProfile& profile, std::vector<std::string>& badKeys)
        : m_profile(profile), m_badKeys(badKeys)
    {
    }

    uint32_t Int(const char* key, int32_t nDefault)
    {
        bool bNotNumber = false;
        uint32_t value = m_profile.GetInt(OptionsSection, key, nDefault, &bNotNumber);
        if (!bNotNumber)
            return value;
        m_badKeys.emplace_back(key);
        return 0;
    }

    bool Flag(const char* key, bool bDefault) { return Int(key, bDefault ? 1 : 0) != 0; }
    uint8_t Byte(const char* key, int32_t nDefault) { return static_cast<uint8_t>(Int(key, nDefault)); }

    std::string Text(const char* key, const char* pszDefault = "") const
    {
        return m_profile.GetValue(OptionsSection, key).value_or(pszDefault);
    }

private:
    const platform::TPrivateProfile& m_profile;
    std::vector<std::string>& m_badKeys;
};

// The two start-up warnings exist in Polish and English; the Ukrainian
// interface shows the English text under a Ukrainian caption.
void ShowStartupWarning(const char* polish, const char* english)
{
    platform::ShowMessageBox(GetLangText(polish, english, english), GetLangText("Ostrzeżenie", "Warning", "Увага"),
                             platform::MB_ICONINFORMATION);
}

const char* FlagText(const std::atomic<bool>& flag)
{
    return flag.load(std::memory_order_relaxed) ? "1" : "0";
}

// "0", "1" or "2" for 2 and any greater value.
std::string UpToTwoText(uint8_t value)
{
    return std::to_string(value < 2 ? value : 2);
}

} // namespace

uint32_t ComputeTempRegMemoryLimitMB(uint64_t totalPhysicalBytes, uint8_t ratio)
{
    uint64_t totalMB = totalPhysicalBytes >> 20;
    return static_cast<uint32_t>(totalMB * ratio / 100);
}

uint32_t ComputeSchedulerMemoryLimitMB(uint64_t totalPhysicalBytes)
{
    return ComputeTempRegMemoryLimitMB(totalPhysicalBytes, 20);
}

uint64_t ComputePrecalcMemoryLimitBytes(uint64_t totalPhysicalBytes, uint8_t ratio)
{
    return ratio * totalPhysicalBytes / 100;
}

std::filesystem::path GetOptionsFilePath()
{
    return platform::GetProgramDirectory() / "options.ini";
}

std::vector<std::string> ReadOptions()
{
    return ReadOptions(GetOptionsFilePath(), platform::GetTotalPhysicalMemory());
}

std::vector<std::string> ReadOptions(const std::filesystem::path& file, uint64_t totalPhysicalBytes)
{
    std::string error;
    const platform::TPrivateProfile profile = platform::TPrivateProfile::Load(file, &error);
    // An unreadable file gives the defaults without a box; the log keeps why.
    if (!error.empty())
        platform::WriteProgramLog("The settings file " + file.string() + " cannot be read (" + error +
                                  "): the defaults are used");
    std::vector<std::string> badKeys;
    TOptionsReader read(profile, badKeys);
    constexpr auto relaxed = std::memory_order_relaxed;

    LanguageId.store(static_cast<int32_t>(read.Int("LanguageId", 1)), relaxed);
    QuickMode.store(read.Flag("QuickMode", true), relaxed);
    WarningOnLichessDataRepetition.store(read.Flag("WarningOnLichessDataRepetition", false), relaxed);
    SchedulerLevels.store(static_cast<uint16_t>(read.Int("SchedulerLevels", 5) + 1), relaxed);
    CheckTempRegCoherency.store(read.Flag("CheckTempRegCoherency", false), relaxed);
    CustomScheduler.store(read.Flag("CustomScheduler", true), relaxed);
    SchedulerThreadPool.store(read.Flag("SchedulerThreadPool", true), relaxed);
    ObserverLevels.store(static_cast<int16_t>(read.Int("ObserverLevels", 0)), relaxed);
    LichessLevels.store(static_cast<int16_t>(read.Int("LichessLevels", 1)), relaxed);
    WarnAboutSecondInstanceOfProgram.store(read.Byte("WarnAboutSecondInstanceOfProgram", 2), relaxed);
    PromptHeuristics.store(read.Flag("PromptHeuristics", false), relaxed);
    MaxMemRatioForTempReg.store(read.Byte("MaxMemRatioForTempReg", 20), relaxed);
    TempRegMemoryLimitMB.store(ComputeTempRegMemoryLimitMB(totalPhysicalBytes, MaxMemRatioForTempReg.load(relaxed)),
                               relaxed);
    SchedulerMemoryLimitMB.store(ComputeSchedulerMemoryLimitMB(totalPhysicalBytes), relaxed);
    ClearRegisterOnStartSolving.store(read.Flag("ClearRegisterOnStartSolving", false), relaxed);
    MaxMemRatioForPrecalculatedData.store(read.Byte("MaxMemRatioForPrecalculatedData", 20), relaxed);
    PrecalcMemoryLimitBytes.store(
        ComputePrecalcMemoryLimitBytes(totalPhysicalBytes, MaxMemRatioForPrecalculatedData.load(relaxed)), relaxed);
    LetAnalyzeTheSameMoveInTwoThreads.store(read.Flag("LetAnalyzeTheSameMoveInTwoThreads", true), relaxed);
    CommentCompatibilityMode.store(read.Flag("CommentCompatibilityMode", false), relaxed);
    ShowMainVariant.store(read.Flag("ShowMainVariant", true), relaxed);
    // Judged on the whole number read: 256 is "another value", not 0.
    const uint32_t sortIndications = read.Int("UseMainVariantAsSortIndications", 0);
    UseMainVariantAsSortIndications.store(static_cast<uint8_t>(sortIndications < 2 ? sortIndications : 2), relaxed);
    LogMoves.store(read.Flag("LogMoves", false), relaxed);
    RegisterInfoLog.store(read.Flag("RegisterInfoLog", false), relaxed);
    TryRelaxSpecialHeuristicsLog.store(read.Flag("TryRelaxSpecialHeuristicsLog", false), relaxed);
    MinimizeToTray.store(read.Byte("MinimizeToTray", 2), relaxed);
    AskForGlobalRegisterRecompression.store(read.Byte("AskForGlobalRegisterRecompression", 0), relaxed);
    UseDataPackedForRandomAccess.store(read.Byte("UseDataPackedForRandomAccess", 2), relaxed);
    GlobalRegisterForceDiskAccess.store(read.Flag("GlobalRegisterForceDiskAccess", true), relaxed);

    // The databases a description's keys name; a service without an address
    // leaves its keys plain text.
    YacpdbAddress = read.Text("YacpdbAddress", "https://www.yacpdb.org");
    PdbAddress = read.Text("PdbAddress", "https://pdb.dieschwalbe.de");
    MesonAddress = read.Text("MesonAddress");
    AlbrechtAddress = read.Text("AlbrechtAddress");
    GameknotAddress = read.Text("GameknotAddress");
    ChessStarAddress = read.Text("ChessStarAddress");
    ServerMessagesAddress = read.Text("ServerMessagesAddress");
    FaqPageAddress = read.Text("FaqPageAddress");
    WebSiteAddress = read.Text("WebSiteAddress");
    ContactAddress = read.Text("ContactAddress");

    PrecalcPath.clear();
    std::string precalcPath(platform::CutToCodePoints(read.Text("PrecalcPath"), PrecalcPathMaxChars));
    if (!precalcPath.empty())
        PrecalcPath = std::move(precalcPath);

    if (AskForGlobalRegisterRecompression.load(relaxed) > UseDataPackedForRandomAccess.load(relaxed)) {
        ShowStartupWarning("Wartość parametru AskForGlobalRegisterRecompression nie powinna być większa niż "
                           "UseDataPackedForRandomAccess.",
                           "Value of parameter AskForGlobalRegisterRecompression should not be greater than "
                           "UseDataPackedForRandomAccess.");
        AskForGlobalRegisterRecompression.store(UseDataPackedForRandomAccess.load(relaxed), relaxed);
    }

    AskIfSaveAfterDecompressAllToMem.store(read.Flag("AskIfSaveAfterDecompressAllToMem", false), relaxed);

    if (LogMoves.load(relaxed)) {
        ShowStartupWarning("Program został uruchomiony z opcją zapisu logu pełnej analizy - ta opcja nie jest "
                           "zalecana (znacznie wydłuża rozwiązywanie i tworzy duże pliki logów)",
                           "Program has been opened with the option to write log of full analysis - this option "
                           "is not recommended (it makes solving last much longer and produces large log files)");
    }

    MultithreadingLevels.store(read.Byte("MultithreadingLevels", 1), relaxed);
    LogToFileTmpRegLoad.store(read.Flag("LogToFileTmpRegLoad", false), relaxed);
    CustomizedVersion.store(read.Flag("CustomizedVersion", false), relaxed);
    EnableManualEngineControl.store(read.Flag("EnableManualEngineControl", false), relaxed);
    ScalingWarningDismissed.store(read.Flag("ScalingWarningDismissed", false), relaxed);
    UsePredefinedIndications.store(read.Byte("UsePredefinedIndications", 0), relaxed);
    AutoSaveMinutes.store(static_cast<int32_t>(read.Int("AutoSaveMinutes", 240)), relaxed);
    AutoSaveMB.store(static_cast<int32_t>(read.Int("AutoSaveMB", 256)), relaxed);

    return badKeys;
}

bool WriteOptions()
{
    return WriteOptions(GetOptionsFilePath());
}

bool WriteOptions(const std::filesystem::path& file)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    uint8_t warnSecond = WarnAboutSecondInstanceOfProgram.load(relaxed);
    std::vector<std::pair<std::string, std::string>> values = {
        {"QuickMode", FlagText(QuickMode)},
        {"SchedulerLevels", std::to_string(static_cast<int>(SchedulerLevels.load(relaxed)) - 1)},
        {"CustomScheduler", FlagText(CustomScheduler)},
        {"SchedulerThreadPool", FlagText(SchedulerThreadPool)},
        {"ObserverLevels", std::to_string(ObserverLevels.load(relaxed))},
        {"LichessLevels", std::to_string(LichessLevels.load(relaxed))},
        {"WarnAboutSecondInstanceOfProgram", UpToTwoText(warnSecond)},
        {"PromptHeuristics", FlagText(PromptHeuristics)},
        {"MaxMemRatioForTempReg", std::to_string(MaxMemRatioForTempReg.load(relaxed))},
        {"ClearRegisterOnStartSolving", FlagText(ClearRegisterOnStartSolving)},
        {"GlobalRegisterForceDiskAccess", FlagText(GlobalRegisterForceDiskAccess)},
        {"MaxMemRatioForPrecalculatedData", std::to_string(MaxMemRatioForPrecalculatedData.load(relaxed))},
        {"CommentCompatibilityMode", FlagText(CommentCompatibilityMode)},
        {"ShowMainVariant", FlagText(ShowMainVariant)},
        {"UseMainVariantAsSortIndications", UpToTwoText(UseMainVariantAsSortIndications.load(relaxed))},
        {"LogMoves", FlagText(LogMoves)},
        {"LetAnalyzeTheSameMoveInTwoThreads", FlagText(LetAnalyzeTheSameMoveInTwoThreads)},
        {"RegisterInfoLog", FlagText(RegisterInfoLog)},
        {"TryRelaxSpecialHeuristicsLog", FlagText(TryRelaxSpecialHeuristicsLog)},
        {"MinimizeToTray", std::to_string(MinimizeToTray.load(relaxed))},
        {"MultithreadingLevels", std::to_string(MultithreadingLevels.load(relaxed))},
        {"EnableManualEngineControl", FlagText(EnableManualEngineControl)},
        {"UsePredefinedIndications", UpToTwoText(UsePredefinedIndications.load(relaxed))},
        {"AutoSaveMinutes", std::to_string(AutoSaveMinutes.load(relaxed))},
        {"AutoSaveMB", std::to_string(AutoSaveMB.load(relaxed))},
    };
    if (platform::WritePrivateProfileStrings(OptionsSection, values, file))
        return true;
    std::string text = GetLangText("Błąd zapisu do pliku", "Error writing to file", "Помилка запису до файлу");
    text += "\n";
    text += file.string();
    platform::ShowMessageBox(text, CaptionErrorText(), platform::MB_ICONWARNING);
    return false;
}
