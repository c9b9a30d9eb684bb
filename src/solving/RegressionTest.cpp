#include "solving/RegressionTest.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <filesystem>
#include <thread>

#include "board/BoardTables.h"
#include "board/ChessException.h"
#include "endgame/GlobalRegisterManager.h"
#include "problems/ChessProblem.h"
#include "problems/FileUtilities.h"
#include "problems/ProblemCollection.h"
#include "problems/VariantLines.h"
#include "registers/TemporaryRegister.h"
#include "platform/Thread.h"
#include "settings/LangText.h"
#include "solving/ConsoleSolve.h"
#include "solving/RunningSessions.h"
#include "solving/SolveProblem.h"
#include "solving/SolveWatchdog.h"
#include "solving/SolvingCommands.h"
#include "solving/ScopedRestore.h"
#include "solving/SolvingHost.h"

std::atomic<uint32_t> g_nRegressionFailures{0};
std::atomic<bool> g_bRegressionThreadAlive{false};

namespace {

// A REQUIRES word names the men of an endgame table; the tables hold at most
// five men besides the kings.
constexpr size_t kMaxRequiredMen = 5;

bool TableAvailable(const std::string& word)
{
    TChessboard board;
    if (!BuildVerificationBoard(board, word))
        return false;
    TGlobalRegisterUse use = TGlobalRegister::GetForPositionType(board);
    return static_cast<bool>(use);
}

void LogFailure(const std::string& line)
{
    g_nRegressionFailures.fetch_add(1);
    AppendRegressionTestLog(line);
}

int MirrorSquare(int square) { return (square & ~7) | (7 - (square & 7)); }

} // namespace

bool BuildVerificationBoard(TChessboard& board, const std::string& word)
{
    if (word.empty() || word.size() > kMaxRequiredMen)
        return false;
    for (TPieceCode& s : board.m_squares)
        s = EMPTY;
    board.m_squares[61] = g_PieceFromLetter[static_cast<uint8_t>('K')];
    board.m_squares[63] = g_PieceFromLetter[static_cast<uint8_t>('k')];
    for (size_t i = 0; i < word.size(); ++i) {
        const uint8_t code = g_PieceFromLetter[static_cast<uint8_t>(word[i])];
        if (code == EMPTY || PieceKind(code) == KIND_KING)
            return false;
        board.m_squares[8 + i] = code;
    }
    return board.RecountPieces(true);
}

bool HasCastlingSetup(const TChessboard& b)
{
    auto at = [&](int sq, char letter) { return b.m_squares[sq] == g_PieceFromLetter[static_cast<uint8_t>(letter)]; };
    const bool bWhite = (at(4, 'K') || at(3, 'K')) && (at(0, 'R') || at(7, 'R'));
    const bool bBlack = (at(60, 'k') || at(59, 'k')) && (at(56, 'r') || at(63, 'r'));
    return bWhite || bBlack;
}

void MirrorProblemFiles(TChessProblem& problem)
{
    TChessboard& b = *problem.GetStartBoard();
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 4; ++file)
            std::swap(b.m_squares[8 * rank + file], b.m_squares[8 * rank + 7 - file]);
    b.RecountPieces(false);
    for (TMove& m : problem.m_Answer.m_Moves) {
        m.m_from = static_cast<uint8_t>(MirrorSquare(m.m_from));
        m.m_to = static_cast<uint8_t>(MirrorSquare(m.m_to));
    }
}

bool RunRegressionTest(TProblemCollection& collection, bool bMirror, bool bQuick)
{
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, bQuick ? 64u : g_nSolveTimeLimitSec.load());
    g_nRegressionFailures.store(0);
    for (auto& [number, pProblem] : collection.m_Collection) {
        if (!pProblem || !g_bRegressionTestRunning.load())
            continue;
        TChessProblem& problem = *pProblem;
        if (const std::string refusal = problem.UnsupportedStipulationText(); !refusal.empty()) {
            LogFailure("Prob.#" + std::to_string(number) + " " + refusal + "\n");
            continue;
        }
        bool bSkip = false;
        for (const std::string& word : problem.m_Requires)
            if (!TableAvailable(word)) {
                LogFailure("Requires clause not satisfied\n");
                bSkip = true;
                break;
            }
        if (bSkip)
            continue;
        if (problem.m_nOptions & OPT_ALLSOLUTIONS)
            for (const std::string& word : problem.m_AllSolutionsRequires)
                if (!TableAvailable(word)) {
                    AppendRegressionTestLog("AllSolutionsRequires clause not satisfied\n");
                    problem.m_nOptions &= ~OPT_ALLSOLUTIONS;
                    break;
                }
        if (problem.m_nOptions & (OPT_REQUIRESSYZYGY | OPT_ALLSOLUTIONSREQUIRESSYZYGY)) {
            // No tablebase answers are at hand in this build: a position of
            // at most seven men has none.
            const TChessboard& b = *problem.GetStartBoard();
            int nMen = 0;
            for (TPieceCode s : b.m_squares)
                nMen += s != EMPTY;
            if (nMen <= 7) {
                if (problem.m_nOptions & OPT_REQUIRESSYZYGY) {
                    LogFailure("RequiresSyzygy not satisfied\n");
                    continue;
                }
                AppendRegressionTestLog("AllSolutionsRequiresSyzygy not satisfied\n");
                problem.m_nOptions &= ~OPT_ALLSOLUTIONS;
            }
        }
        for (int run = 0; run < (bMirror ? 2 : 1) && g_bRegressionTestRunning.load(); ++run) {
            if (run == 0 && (problem.m_nOptions & OPT_MIRRORONLY))
                continue;
            if (run == 1 && ((problem.m_nOptions & OPT_NOMIRROR) || HasCastlingSetup(*problem.GetStartBoard())))
                continue;
            const std::string description = problem.m_sDescription;
            if (run == 1) {
                MirrorProblemFiles(problem);
                problem.m_bMirroredPass = 1;
                problem.m_sDescription = "Mirror: " + description;
            }
            problem.m_bMirroredRun = run == 1 ? 1 : 0;
            if (StartSolving(problem, nullptr, (problem.m_nOptions & OPT_ALLSOLUTIONS) != 0, SOLVING_NORMAL)
                == TStartResult::Started)
                WaitForSolvingThread(problem);
            if (problem.m_nOptions & (OPT_GUICHECK | OPT_GUICHECKBESTDEFENCE))
                SolvingHost().ShowMessage("Information",
                                          "Problem " + std::to_string(number)
                                              + ": the best-defence check of the main variant is not available here.",
                                          TMessageIcon::Information);
            if (run == 1) {
                MirrorProblemFiles(problem);
                problem.m_sDescription = description;
                problem.m_bMirroredPass = 0;
            }
            problem.m_bMirroredRun = 0;
            if (problem.m_TempRegister)
                problem.m_TempRegister->Clear(0, false);
        }
    }
    g_bRegressionTestRunning.store(false);
    return g_nRegressionFailures.load() == 0;
}

namespace {

std::mutex g_TestThreadMutex;
platform::TThread g_TestThread;

// One regression test at a time writes the log of a folder, whichever
// process runs it: the test holds an exclusive lock on the folder itself
// (no file of its own is added to it) from the log's rotation to its end.
// A folder that cannot be locked (a file system without locks) is not kept
// from its test.
class TRegressionFolderLock {
public:
    TRegressionFolderLock() : m_nFd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TRegressionFolderLock()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    TRegressionFolderLock(const TRegressionFolderLock&) = delete;
    TRegressionFolderLock& operator=(const TRegressionFolderLock&) = delete;

    // False only while another test holds the folder.
    bool TryAcquire() const
    {
        if (m_nFd < 0 || ::flock(m_nFd, LOCK_EX | LOCK_NB) == 0)
            return true;
        return errno != EWOULDBLOCK;
    }
    // Waits for the folder, polling, so that an interrupt ends the wait:
    // false when it came first.
    bool Acquire(const std::atomic<bool>& bInterrupted) const
    {
        while (!TryAcquire()) {
            if (bInterrupted.load())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

private:
    int m_nFd;
};

} // namespace

bool StartRegressionTest(TProblemCollection& collection, bool bMirror, bool bQuick)
{
    std::lock_guard<std::mutex> lock(g_TestThreadMutex);
    if (GetRunningSessionsCount() != 0 || g_bRegressionTestRunning.load() || g_bRegressionThreadAlive.load()) {
        SolvingHost().ShowMessage(GetLangText("Informacja", "Information", "Інформація"),
                                  GetLangText("Rozwiązywanie w toku.", "Solving is pending.", "Очікується вирішення."),
                                  TMessageIcon::Information);
        return false;
    }
    if (g_TestThread.IsStarted())
        g_TestThread.Join();
    auto folderLock = std::make_shared<TRegressionFolderLock>();
    if (!folderLock->TryAcquire()) {
        SolvingHost().ShowMessage(GetLangText("Informacja", "Information", "Інформація"),
                                  "Another regression test is running in this folder (RegressionTest.log).",
                                  TMessageIcon::Information);
        return false;
    }
    RotateRegressionTestLog();
    TakeRegressionLogFailure();
    // Set before the thread starts, so that a stop right after the start is
    // not lost; cleared again when no thread starts.
    g_bRegressionTestRunning.store(true);
    g_bRegressionThreadAlive.store(true);
    const bool bStarted = g_TestThread.Start([&collection, bMirror, bQuick, folderLock]() mutable {
        RunRegressionTest(collection, bMirror, bQuick);
        const std::string failure = TakeRegressionLogFailure();
        // The log is complete: another test may have the folder.
        folderLock.reset();
        if (!failure.empty())
            SolvingHost().ShowMessage(GetLangText("Błąd", "Error", "Помилка"), failure, TMessageIcon::Warning);
        g_bRegressionThreadAlive.store(false);
        SolvingHost().Refresh();
    });
    if (!bStarted) {
        g_bRegressionTestRunning.store(false);
        g_bRegressionThreadAlive.store(false);
        SolvingHost().ShowMessage(GetLangText("Błąd", "Error", "Помилка"),
                                  GetLangText("Zbyt mało pamięci.", "Not enough memory.", "Недостатньо пам'яті."),
                                  TMessageIcon::Information);
    }
    return bStarted;
}

void WaitForRegressionTest()
{
    std::lock_guard<std::mutex> lock(g_TestThreadMutex);
    if (g_TestThread.IsStarted())
        g_TestThread.Join();
}

bool RunConsoleRegression(TProblemCollection& collection, const TConsoleRunOptions&)
{
    const TRegressionFolderLock folderLock;
    if (!folderLock.TryAcquire()) {
        std::fputs("torvale: another regression test is running in this folder; waiting for it to end\n", stderr);
        if (!folderLock.Acquire(g_bConsoleRunInterrupted))
            return false;
    }
    RotateRegressionTestLog();
    TakeRegressionLogFailure();
    TRestoreAtomicOnExit<bool> echo(g_bEchoRegressionLog, true);
    // An interrupt that came before the start is not lost.
    g_bRegressionTestRunning.store(!g_bConsoleRunInterrupted.load());
    const bool bOk = RunRegressionTest(collection, true, false) && !g_bConsoleRunInterrupted.load();
    const std::string failure = TakeRegressionLogFailure();
    if (!failure.empty())
        std::fprintf(stderr, "torvale: %s\n", failure.c_str());
    return bOk && failure.empty();
}
