#include "solving/RegressionTest.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <filesystem>
#include <thread>

#include "board/node/BoardTables.h"
#include "board/node/ChessException.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "endgame/GlobalRegisterManager.h"
#include "problems/ChessProblem.h"
#include "problems/FileUtilities.h"
#include "problems/ProblemCollection.h"
#include "problems/MoveNotation.h"
#include "problems/PositionServices.h"
#include "problems/VariantLines.h"
#include "problems/VariantOperations.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseCacheFiles.h"
#include "solving/TablebaseProbeStart.h"
#include "registers/TemporaryRegister.h"
#include "platform/Ticks.h"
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
    TGlobalRegisterUse use = TGlobalRegister::GetForPositionTypeForVerification(board);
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

bool MirrorProblemFiles(TChessProblem& problem)
{
    const bool bFaithful = MirrorFiles(*problem.GetStartBoard());
    for (TMove& m : problem.m_Answer.m_Moves) {
        m.m_from = static_cast<uint8_t>(MirrorSquare(m.m_from));
        m.m_to = static_cast<uint8_t>(MirrorSquare(m.m_to));
    }
    return bFaithful;
}

namespace {

bool TestRuns() { return g_bRegressionTestRunning.load(); }

// Waits until the solving threads of the problem have ended and what they
// handed the display (a key or a reply played on the board) is shown.
void WaitForShownSolve(TChessProblem& problem, TSolvingHost& host)
{
    WaitForSolvingThread(problem);
    host.WaitUntilShown();
    WaitForMoveAnimations(problem);
}

// The problem's tablebase requirement: precalculated data that answer the
// position by the node rule (a table already held in memory counts at any
// depth and with no memory given to new tables), or, for at most seven men,
// a cached tablebase answer.
bool TablebaseRequirementMet(const TChessProblem& problem)
{
    const TChessboard& b = *problem.GetStartBoard();
    TChessboard probe = b;
    UpdatePrecalcMark(probe, TPrecalcMarkRule::Worker);
    if (probe.m_nodeFlags & NF_PRECALCULATED)
        return true;
    int nMen = 0;
    for (TPieceCode s : b.m_squares)
        nMen += s != EMPTY;
    if (nMen > 7)
        return true;
    while (LichessPendingProbes.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<TTablebaseCacheRecord> records;
    return FindTablebaseCacheEntry(b, records);
}

} // namespace

TRequirementCheck CheckProblemRequirements(TChessProblem& problem, const std::function<void()>& beforeTablebase)
{
    TRequirementCheck check;
    for (const std::string& word : problem.m_Requires)
        if (!TableAvailable(word)) {
            check.m_sSkip = "Requires clause not satisfied\n";
            check.m_sMissing = word;
            return check;
        }
    if (problem.m_nOptions & OPT_ALLSOLUTIONS)
        for (const std::string& word : problem.m_AllSolutionsRequires)
            if (!TableAvailable(word)) {
                check.m_Notes.push_back("AllSolutionsRequires clause not satisfied\n");
                problem.m_nOptions &= ~OPT_ALLSOLUTIONS;
                break;
            }
    if (problem.m_nOptions & (OPT_REQUIRESSYZYGY | OPT_ALLSOLUTIONSREQUIRESSYZYGY)) {
        if (beforeTablebase)
            beforeTablebase();
        if (!TablebaseRequirementMet(problem)) {
            if (problem.m_nOptions & OPT_REQUIRESSYZYGY) {
                check.m_sSkip = "RequiresSyzygy not satisfied\n";
                check.m_sMissing = "tablebase";
                return check;
            }
            check.m_Notes.push_back("AllSolutionsRequiresSyzygy not satisfied\n");
            problem.m_nOptions &= ~OPT_ALLSOLUTIONS;
        }
    }
    return check;
}

namespace {

// The requirements of the problem, logged: false when it is to be skipped.
bool CheckRequirements(TChessProblem& problem, TSolvingHost& host)
{
    const TRequirementCheck check = CheckProblemRequirements(problem, [&] { host.ShowProblemAtStart(problem); });
    for (const std::string& note : check.m_Notes)
        AppendRegressionTestLog(note);
    if (check.m_sSkip.empty())
        return true;
    LogFailure(check.m_sSkip);
    return false;
}

// One solve of the shown position; true when it played a move there that
// agrees with the main variant's move, which is logged when it does not.
bool CheckShownAnswer(TChessProblem& problem, TSolvingHost& host, const TMove& expected, const char* what)
{
    host.StartShownSolve(problem, (problem.m_nOptions & OPT_ALLSOLUTIONS) != 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WaitForShownSolve(problem, host);
    TMove found{};
    TChessboard before;
    const bool bMoved = host.ShownLastMove(found, before);
    if (bMoved && found == expected)
        return true;
    if (!TestRuns())
        return false;
    // A shown board without a board before it names its last move by the
    // man now on the target square, never as a capture.
    std::string foundText;
    if (bMoved) {
        foundText = MoveToStringOnBoard(before, found);
    } else {
        char buffer[16] = {};
        MoveToString(found, buffer, found.m_to < 64 ? before.m_squares[found.m_to] : static_cast<TPieceCode>(EMPTY), false);
        foundText = buffer;
    }
    LogFailure(std::string("Failed: ") + what + "\n\nexpected "
               + MoveToStringOnBoard(before, expected, TCaptureMark::OccupiedTarget) + "\nfound " + foundText + "\n");
    return false;
}

// The engine's best defences (and with GUICHECK its White continuations)
// after the key, compared with the main variant's moves, as many as the
// problem's check count asks for.
void CheckMainVariantOnTheBoard(TChessProblem& problem, TSolvingHost& host, const TVariant& variant)
{
    const bool bAux = (problem.m_nOptions & OPT_GUICHECK) != 0;
    const size_t limit = 2 * static_cast<size_t>(std::max<uint16_t>(problem.m_wGuiCheckCount, 1)) - 1;
    const std::vector<TVariantMove>& v = variant.m_Moves;
    bool bAgree = true;
    for (size_t j = 0; j <= limit && bAgree;) {
        const size_t next = j + 1;
        TMove last{};
        TChessboard before;
        if (v.size() <= next || !TestRuns()) {
            j = next;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WaitForShownSolve(problem, host);
        if (!host.ShownLastMove(last, before) || !TestRuns()) {
            j = next;
            continue;
        }
        bAgree = CheckShownAnswer(problem, host, v[next].m_move, "Error in best defence:");
        if (!bAux) {
            j = next;
            continue;
        }
        if (next <= limit && bAgree && v.size() > next + 1 && TestRuns())
            bAgree = CheckShownAnswer(problem, host, v[next + 1].m_move, "Error in auxMate:");
        j = next + 1;
    }
}

// One run of the problem, mirrored (run 1) or as it stands.
void RunProblem(TChessProblem& problem, TSolvingHost& host, int run)
{
    host.ShowProblemAtStart(problem);
    const std::string description = problem.GetDescription();
    // The mirrored run shows the main variant mirrored with its board until
    // the run is cleaned up.  It is mirrored before the solve starts: the
    // solve reads the expected key from it.
    TVariant* pMain = TestRuns() ? const_cast<TVariant*>(FindMainVariant(problem)) : nullptr;
    TVariant* pMirroredMain = run == 1 ? pMain : nullptr;
    if (run == 1)
        host.RunOnDisplay([&problem, &description, pMirroredMain] {
            MirrorProblemFiles(problem);
            if (pMirroredMain != nullptr)
                MirrorVariant(*pMirroredMain);
            problem.m_bMirroredPass = 1;
            problem.SetDescription("Mirror: " + description);
        });
    host.Refresh();
    problem.m_bMirroredRun = run == 1 ? 1 : 0;
    // Each run starts a new epoch of the relaxation's tick entries, so that
    // its time-dependent steps measure this run and not an earlier one.
    const uint64_t now = platform::GetTickCount64();
    problem.m_nPassStartTick = now;
    problem.m_nRelaxEpochTick = now;
    host.StartShownSolve(problem, (problem.m_nOptions & OPT_ALLSOLUTIONS) != 0);
    if (pMain != nullptr && (problem.m_nOptions & (OPT_GUICHECK | OPT_GUICHECKBESTDEFENCE)))
        CheckMainVariantOnTheBoard(problem, host, *pMain);
    WaitForShownSolve(problem, host);
    while (GetRunningSessionsCount() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    host.ShowProblemAtStart(problem);
    host.RunOnDisplay([&problem, &description, run, pMirroredMain] {
        if (pMirroredMain != nullptr)
            MirrorVariant(*pMirroredMain);
        if (run == 1) {
            MirrorProblemFiles(problem);
            problem.SetDescription(description);
            problem.m_bMirroredPass = 0;
        }
        problem.m_bMirroredRun = 0;
        if (problem.m_TempRegister)
            problem.m_TempRegister->Clear(0, false);
    });
    host.Refresh();
    TGlobalRegisterManager::Instance().ReleaseAll(true);
}

} // namespace

bool RunRegressionTest(TProblemCollection& collection, bool bMirror, bool bQuick)
{
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, bQuick ? 64u : g_nSolveTimeLimitSec.load());
    g_nRegressionFailures.store(0);
    TSolvingHost& host = SolvingHost();
    for (auto& [number, pProblem] : collection.m_Collection) {
        if (!pProblem || !TestRuns())
            continue;
        TChessProblem& problem = *pProblem;
        if (const std::string refusal = problem.UnsupportedStipulationText(); !refusal.empty()) {
            LogFailure("Prob.#" + std::to_string(number) + " " + refusal + "\n");
            continue;
        }
        // The tablebase answers are those of the problem's own cache file,
        // read before its requirements are checked and it is solved.
        ClearTablebaseCache();
        ReadLichessCacheFile(problem.GetStartBoard()->m_squares, true);
        if (!CheckRequirements(problem, host))
            continue;
        for (int run = 0; run < (bMirror ? 2 : 1) && TestRuns(); ++run) {
            if (run == 0 && (problem.m_nOptions & OPT_MIRRORONLY))
                continue;
            if (run == 1 && ((problem.m_nOptions & OPT_NOMIRROR) || HasCastlingSetup(*problem.GetStartBoard())))
                continue;
            RunProblem(problem, host, run);
        }
    }
    g_bRegressionTestRunning.store(false);
    host.Refresh();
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
        SolvingHost().ShowMessage(CaptionInformationText(),
                                  GetLangText("Rozwiązywanie w toku.", "Solving is pending.", "Очікується вирішення."),
                                  TMessageIcon::Information);
        return false;
    }
    if (g_TestThread.IsStarted())
        g_TestThread.Join();
    auto folderLock = std::make_shared<TRegressionFolderLock>();
    if (!folderLock->TryAcquire()) {
        SolvingHost().ShowMessage(CaptionInformationText(),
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
            SolvingHost().ShowMessage(CaptionErrorText(), failure, TMessageIcon::Warning);
        g_bRegressionThreadAlive.store(false);
        SolvingHost().Refresh();
    });
    if (!bStarted) {
        g_bRegressionTestRunning.store(false);
        g_bRegressionThreadAlive.store(false);
        SolvingHost().ShowMessage(CaptionErrorText(),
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

bool RunConsoleRegression(TProblemCollection& collection, const TConsoleRunOptions& options)
{
    // A thread count given for the run bounds every problem's solve.
    if (options.m_nThreads != 0)
        for (auto& [number, pProblem] : collection.m_Collection)
            if (pProblem) {
                pProblem->m_byRequestedThreads = static_cast<uint8_t>(options.m_nThreads);
                pProblem->m_byThreadBound = static_cast<uint8_t>(options.m_nThreads);
            }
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
