#include "ui/startup/Startup.h"
#include "ui/dialogs/HeuristicsDialog.h"
#include "ui/startup/ServerMessages.h"

#include "board/node/ChessException.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TablebaseCacheFiles.h"
#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramDirectory.h"
#include "platform/ProgramLog.h"
#include "platform/Scheduling.h"
#include "platform/SingleInstance.h"
#include "platform/SystemInfo.h"
#include "problems/ProblemCollection.h"
#include "problems/ChessProblem.h"
#include "problems/FileUtilities.h"
#include "problems/ProblemFile.h"
#include "problems/ThemeTerms.h"
#include "problems/TempRegisterLimit.h"
#include "registers/AutoSave.h"
#include "registers/RegisterHashTable.h"
#include "registers/RegisterPool.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "solving/SolveProblem.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/window/MainWindow.h"
#include "ui/window/RegisterCommands.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QApplication>
#include <QPointer>

#include <chrono>
#include <cmath>
#include <csignal>
#include <unistd.h>
#include <filesystem>
#include <thread>

namespace ui {

TStartupState StartProgram(const std::string& sModulePath, bool bStartPoolFillers)
{
    TStartupState state;
    state.sModulePath = sModulePath;
    state.pInstanceLock =
        std::make_shared<platform::TSingleInstanceLock>(platform::TSingleInstanceLock::PathFor("Quelmoor"));
    if (state.pInstanceLock->IsHeldElsewhere()) {
        state.bSecondInstance = true;
        SetTablebaseCacheFilesReadOnly(true);
        const std::string options = GetOptionsFilePath().string();
        const uint8_t warn = static_cast<uint8_t>(
            platform::GetPrivateProfileInt(OptionsSection, "WarnAboutSecondInstanceOfProgram", 2, options));
        WarnAboutSecondInstanceOfProgram.store(warn);
        if (warn > 1) {
            // The note is read in the language of the file, Polish when none is set.
            LanguageId.store(platform::GetPrivateProfileInt(OptionsSection, "LanguageId", 0, options));
            WindowServices().messageBox(
                "Note:\nSince it is not the first running instance of the program, it will be opened in read-only "
                "mode for .lichess files.\n\nAlso particular care should be taken while saving problem files (.cp) "
                "- although program instances warn and suggest sychronization/reload",
                CaptionInformation(), platform::MB_ICONINFORMATION);
        }
    }
    // The register pools fill in the background from the start on; a second
    // instance keeps them smaller.
    if (bStartPoolFillers) {
        StartPoolFiller(!state.bSecondInstance);
        StartPoolFiller2(!state.bSecondInstance);
    }
    // The web server's message comes before the options and the window.
    ProcessServerMessagesAtStart();
    // The settings reader warns in message boxes (the moves log, the packed
    // tables' access): they are shown as boxes before the window exists
    // rather than written where a desktop start shows nothing.
    InitGuiDispatcher();
    InstallMessageBoxHandler();
    InstallClipboardWriter();
    ReadOptions();
    uint64_t nThreads = NumberOfThreads.load();
    uint8_t nLevels = MultithreadingLevels.load();
    if (ChooseThreadLevels(ProcessorCoreCount.load(), LogicalProcessorCount.load(), nThreads, nLevels)) {
        NumberOfThreads.store(nThreads);
        MultithreadingLevels.store(nLevels);
    }
    platform::WriteProgramLog("Program opened (%s)", sModulePath);
    state.bResumeAutoSave = CheckAutoSave();
    // The progress display follows a scheduler worker's state to the worker
    // that takes its place.
    g_pDisplayedStateCallback.store(HandOverDisplayedSolveState);
    return state;
}

bool CheckAutoSave()
{
    const std::filesystem::path reg = GetAutoSaveTmpRegFileName();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(reg, ec))
        return false;
    const std::filesystem::path ini = reg.string() + ".ini";
    const std::string sId = platform::GetPrivateProfileString("AutoSave", "ProcessId", "", ini, 127);
    const std::string sFile = platform::GetPrivateProfileString("AutoSave", "ProcessFileName", "", ini, 2047);
    if (sId.empty())
        return false;
    char* end = nullptr;
    const long id = std::strtol(sId.c_str(), &end, 10);
    // The analysis still runs in another instance of the same program.
    if (id > 0 && *end == '\0' && id != static_cast<long>(getpid()) && ::kill(static_cast<pid_t>(id), 0) == 0 &&
        GetProcessFileName(static_cast<uint32_t>(id)) == sFile)
        return false;
    std::string text = "The last program analysis seems to have been closed forcibly.\n\nPartial solution data is "
                       "available in file\n" +
                       reg.string() +
                       "\n(you can load it using menu 'Advanced->Read temporary register from file' and restart "
                       "analysis)\n\n";
    if (std::filesystem::is_regular_file(GetAutoSaveProblemFileName(), ec))
        return WindowServices().messageBox(text + "Do you want to use it automatically and resume interrupted analysis?",
                                           CaptionInformation(),
                                           platform::MB_ICONQUESTION | platform::MB_YESNO) == platform::IDYES;
    WindowServices().messageBox(text + "If this data is not needed, you can delete this file manually to prevent "
                                       "displaying this information again.",
                                CaptionInformation(), platform::MB_ICONINFORMATION);
    return false;
}

TRegisterLoadReport ResumeAutoSave(TProblemCollection& collection)
{
    // Solving keeps the register loaded below.
    ClearRegisterOnStartSolving.store(false);
    const std::filesystem::path reg = GetAutoSaveTmpRegFileName();
    const std::filesystem::path ini = reg.string() + ".ini";
    TChessProblem* first = collection.m_Collection.empty() ? nullptr : collection.m_Collection.begin()->second.get();
    if (first != nullptr)
        first->SetDescription(platform::GetPrivateProfileString("AutoSave", "Description", "", ini, 2047));
    const int32_t nPrecalcRatio =
        static_cast<int32_t>(platform::GetPrivateProfileInt("AutoSave", "MaxMemRatioForPrecalculatedData", -1, ini));
    const int32_t nTempRatio =
        static_cast<int32_t>(platform::GetPrivateProfileInt("AutoSave", "MaxMemRatioPerProblem", -1, ini));
    // The autosave is this process's now: another instance sees the
    // analysis running.
    const uint32_t pid = platform::GetCurrentProcessId();
    platform::WritePrivateProfileStrings("AutoSave",
                                         {{"ProcessId", std::to_string(pid)}, {"ProcessFileName", GetProcessFileName(pid)}},
                                         ini);
    const uint64_t nTotalBytes = platform::GetTotalPhysicalMemory();
    if (nPrecalcRatio != -1) {
        MaxMemRatioForPrecalculatedData.store(static_cast<uint8_t>(nPrecalcRatio));
        PrecalcMemoryLimitBytes.store(ComputePrecalcMemoryLimitBytes(nTotalBytes, static_cast<uint8_t>(nPrecalcRatio)));
    }
    if (nTempRatio != -1) {
        MaxMemRatioForTempReg.store(static_cast<uint8_t>(nTempRatio));
        ApplyTempRegMemoryLimit(collection, nTotalBytes);
    }
    TRegisterLoadReport report;
    if (first == nullptr)
        return report;
    report = LoadTemporaryRegisterFile(*first, reg, true);
    // The next solve keeps this autosave and takes the engine's thread
    // count without asking; the window starts it after its next paint.
    g_bResumingAutoSave.store(true);
    g_bAcceptThreadProposal.store(true);
    return report;
}

std::unique_ptr<TMainWindow> CreateMainWindow(const TStartupState& state, const std::string& sFile,
                                              std::thread& startupThread)
{
    // The dispatcher and the message boxes are the start's (StartProgram).
    InstallKeyboardQuery();
    auto window = std::make_unique<TMainWindow>();
    window->show();
    const bool bWarn = state.bSecondInstance && WarnAboutSecondInstanceOfProgram.load() == 1;
    const std::string sDefault = state.bResumeAutoSave && sFile.empty()
                                     ? GetAutoSaveProblemFileName().string()
                                     : GetDefaultProblemFilePath();
    QPointer<TMainWindow> target(window.get());
    // The file loads while the window already paints and answers.
    const bool bResume = state.bResumeAutoSave && sFile.empty();
    // The collection is made here so that the window counts its problems
    // while the thread reads them in.
    auto result = std::make_shared<TStartupResult>();
    result->pLoaded = std::make_unique<TProblemCollection>();
    window->WatchStartupLoading(result->pLoaded.get());
    startupThread = std::thread([target, result, sFile, sDefault, bWarn, bResume] {
        const auto t0 = std::chrono::steady_clock::now();
        result->bFromCommandLine = !sFile.empty();
        result->bSecondInstanceWarning = bWarn;
        result->sPath = result->bFromCommandLine ? sFile : sDefault;
        // The theme terms of every language, before the first file's tags
        // are read (their third language takes the English terms).
        CompleteThemeTerms();
        try {
            LoadProblemFile(result->sPath, *result->pLoaded, !result->bFromCommandLine);
            if (bResume) {
                const TRegisterLoadReport report = ResumeAutoSave(*result->pLoaded);
                result->bResumeSolve = !result->pLoaded->m_Collection.empty();
                if (report.bShow) {
                    result->sRegisterReport = report.sText;
                    result->bRegisterReportWarning = report.bWarning;
                }
            }
        } catch (const ChessException& e) {
            result->sError = e.what();
            result->bResumeSolve = false;
            std::lock_guard lock(GetCollectionLock());
            result->pLoaded->Clear();
        }
        // Started without a file, the waiting display stays a second at least.
        if (!result->bFromCommandLine)
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(1000));
        PostToGui([target, result] {
            if (target)
                target->InstallStartupCollection(std::move(*result));
        });
    });
    return window;
}

void EndProgram(const TStartupState& state)
{
    // The scheduler's parked pool threads end with the program rather than
    // being cut off by it.
    TFirstMoveScheduler::ShutdownPool();
    platform::WriteProgramLog("Program close (%s)", state.sModulePath);
}

int RunWindowProgram(int argc, char** argv, const std::string& sFile)
{
    std::unique_ptr<QApplication> ownApp;
    if (QApplication::instance() == nullptr)
        ownApp = std::make_unique<QApplication>(argc, argv);
    std::string sModule = platform::GetExecutablePath();
    if (sModule.empty())
        sModule = std::filesystem::absolute(argc > 0 ? argv[0] : "torvale").string();
    TStartupState state = StartProgram(sModule, true);
    // The program runs below normal priority so that long analyses leave the
    // machine usable.
    platform::SetProcessPriorityClass(platform::BELOW_NORMAL_PRIORITY_CLASS);
    std::thread startup;
    int code = 0;
    {
        std::unique_ptr<TMainWindow> window = CreateMainWindow(state, sFile, startup);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(qApp, &QApplication::lastWindowClosed, qApp, &QApplication::quit);
        code = QApplication::exec();
        // The program closes: what the registers hold outside the pool's
        // chunks goes with the process instead of being freed piece by piece.
        SetRegisterPoolClosing(true);
        if (startup.joinable())
            startup.join();
        // The start-up thread's result may still wait in the queue.
        QApplication::processEvents();
    }
    EndProgram(state);
    TGlobalRegisterManager::Instance().ReleaseAll(false);
    return code;
}

} // namespace ui
