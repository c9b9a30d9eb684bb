#include "solving/ConsoleSolve.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "platform/ProgramLog.h"
#include "platform/Thread.h"
#include "board/node/NodeStack.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/PositionTexts.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/SolutionTexts.h"
#include "problems/StartingPositions.h"
#include "problems/TextUtilities.h"
#include "endgame/TablebaseCacheFiles.h"
#include "registers/RegisterPool.h"
#include "solving/ConsoleProgress.h"
#include "solving/PositionAnalysis.h"
#include "solving/ThreatSearch.h"
#include "problems/PositionServices.h"
#include "solving/RegressionTest.h"
#include "solving/SolveProblem.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingThread.h"

std::atomic<bool> g_bConsoleRunInterrupted{false};
// Set from a signal handler: only a lock-free atomic may be touched there.
static_assert(std::atomic<bool>::is_always_lock_free);

namespace {

// Error texts span lines ("reason\nwhen loading file F"); a console
// line holds one, "F: reason", with no control bytes from the file.
std::string OneLine(std::string text)
{
    const std::string marker = "\nwhen loading file ";
    const size_t at = text.find(marker);
    if (at != std::string::npos)
        text = text.substr(at + marker.size()) + ": " + text.substr(0, at);
    return TerminalSafeText(text);
}

// Why a problem's start position cannot be solved, or "".
std::string StartPositionFault(const TChessProblem& problem)
{
    const TChessboard* pStart = problem.GetStartBoard();
    // With or without a stipulation, White is to move in the start position.
    if (!pStart)
        return {};
    TChessboard board = *pStart;
    try {
        board.CheckValidity(true);
    } catch (const ChessException& e) {
        return e.Message();
    }
    if (board.m_blackKingChecker != NO_CHECK)
        return "Black king cannot be checked in the mate task starting postition.";
    return {};
}

// "1 move", "3 moves".
std::string MovesText(uint32_t nMoves)
{
    return std::to_string(nMoves) + (nMoves == 1 ? " move" : " moves");
}

int BadInput(const std::string& text)
{
    std::fprintf(stderr, "torvale: %s\n", OneLine(text).c_str());
    return EXIT_BAD_INPUT;
}

// The end of a run: once it has said and written all it has to, its
// problems' registers are never read again, and their tables are given up
// whole while the problems go (as when the program closes), in place of a
// walk that frees bucket after bucket for seconds after the result line.
// One is declared after the run's problems (it ends before them, and sets the
// flag), one before them (it ends after them, and puts the flag back for a
// caller that goes on).  A leak checker is shown every block freed instead.
class TRunEndRelease {
public:
    explicit TRunEndRelease(bool bClose) : m_bClose(bClose), m_bWasClosing(IsRegisterPoolClosing()) {}
    TRunEndRelease(const TRunEndRelease&) = delete;
    TRunEndRelease& operator=(const TRunEndRelease&) = delete;
    ~TRunEndRelease()
    {
#if !defined(__SANITIZE_ADDRESS__)
        SetRegisterPoolClosing(m_bClose || m_bWasClosing);
#endif
    }

private:
    const bool m_bClose;
    const bool m_bWasClosing;
};

// Watches for an interrupt while one problem is solved and stops its solve.
class TInterruptWatch {
public:
    explicit TInterruptWatch(TChessProblem& problem) : TInterruptWatch([&problem] { RequestStop(problem); }) {}
    // What an interrupt does, run once on the watching thread.
    explicit TInterruptWatch(std::function<void()> fnStop) : m_fnStop(std::move(fnStop)), m_thread([this] { Run(); }) {}
    ~TInterruptWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    // The stop is given again until the run has ended: an interrupt that
    // comes while a solve is still starting (before it counts as solving, or
    // while its root sets the command back to run) would otherwise be lost.
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_bDone) {
            if (g_bConsoleRunInterrupted.load())
                m_fnStop();
            m_cv.wait_for(lock, std::chrono::milliseconds(50));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
    std::function<void()> m_fnStop;
    std::thread m_thread;
};

void PrintSolutionText(TChessProblem& problem, const TMoveVector& keys)
{
    for (const TMove& key : keys.m_Moves) {
        TVariant variant;
        variant.m_Moves.push_back({key, MoveToFullNotation(key, problem.GetStartBoard()), ""});
        const std::string text =
            FormatSolutionText(variant, false, NAME_NONE, true, nullptr, nullptr, problem.GetStartBoard(), false);
        WriteProblemOutput("\t" + text + "\n");
    }
}

void PrintLine(TChessboard& start, const std::vector<TMove>& line, bool bComplete)
{
    WriteProblemOutput("\tMain line: " + MainLineText(start, line) + (bComplete ? "" : " (not followed to the mate)") + "\n");
}

// The key's threat as a solver writes it: White's second move after a
// Black pass ("2. Rb7-b8"), each length of mate in brackets when it is more
// than one move; "none" for a quiet key that threatens no mate (within four
// moves in a longer problem).  Nothing for a key that checks or mates.
std::string ThreatLine(TChessboard& start, const TMove& key)
{
    TChessboard& after = CopyToChildSlot(start);
    TMove made = key;
    if (!after.MakeWhiteMove(made) || after.m_blackKingChecker >= 0)
        return {};
    TThreatMap threats;
    FindThreatsAfterWhiteMove(start, key, threats);
    // The search looks at most four moves deep after the pass.
    if (threats.empty())
        return after.m_shPliesLeft - 1 <= MAX_THREAT_PLIES - 2 ? "none"
                                                               : "none within " + std::to_string(MAX_THREAT_PLIES / 2) + " moves";
    std::string out = "2. ";
    for (const auto& [plies, records] : threats) {
        for (size_t i = 0; i < records.size(); ++i)
            out += (i == 0 ? "" : ", ") + records[i].m_sText;
        if (plies > 1)
            out += " (#" + std::to_string(plies / 2 + 1) + ")";
    }
    return out;
}

// A key's threat and main line, as a solver writes them; a line that could
// not be followed to the mate says so.  The searches for them report their
// progress: that line is ended before the results are printed.
void PrintKeyLines(TChessProblem& problem, const TMove& key)
{
    TChessboard& start = *problem.GetStartBoard();
    const std::string threat = problem.m_nType == PROBLEM_DIRECT_MATE ? ThreatLine(start, key) : std::string();
    bool bComplete = false;
    const std::vector<TMove> line = MainLine(problem, start, key, &bComplete);
    if (!threat.empty())
        WriteProblemOutput("\tThreat: " + threat + "\n");
    PrintLine(start, line, bComplete);
}

// A solve with several threads ends by stopping its workers: that stop is
// over, and the lines are searched afresh (an interrupt posts its own).
void ClearFinishedStop(TChessProblem& problem)
{
    if (!g_bConsoleRunInterrupted.load()) {
        problem.m_bStopRequested.store(0);
        problem.ResetToRun();
    }
}

// Each key's threat and main line.
void PrintMainLines(TChessProblem& problem, const TMoveVector& keys)
{
    ClearFinishedStop(problem);
    for (const TMove& key : keys.m_Moves) {
        if (g_bConsoleRunInterrupted.load())
            return;
        PrintKeyLines(problem, key);
    }
}

// How the solve's threads spent their time, for the program log: each
// ended thread's running time, split into its processor time and the rest,
// which it spent waiting; then the same for the searches that pooled
// scheduler threads ran for it, whose threads live on.
void LogSolveThreadTimes(const TChessProblem& problem, const platform::TThreadTimes& before)
{
    const uint32_t number = problem.GetNumber();
    const platform::TThreadTimes now = platform::ReadEndedThreadTimes();
    const auto seconds = [](uint64_t ns) { return static_cast<double>(ns) / 1e9; };
    const double running = seconds(now.m_nRunningNs - before.m_nRunningNs);
    const double working = seconds(now.m_nWorkingNs - before.m_nWorkingNs);
    const double taskRunning = seconds(now.m_nTaskRunningNs - before.m_nTaskRunningNs);
    const double taskWorking = seconds(now.m_nTaskWorkingNs - before.m_nTaskWorkingNs);
    char text[300];
    std::snprintf(text, sizeof text,
                  "Problem %u: %llu search threads ended, %.1f s running, %.1f s working, %.1f s waiting; "
                  "%llu scheduler searches, %.1f s running, %.1f s working, %.1f s waiting; at most %d threads busy",
                  number, static_cast<unsigned long long>(now.m_nThreads - before.m_nThreads), running, working,
                  running > working ? running - working : 0.0,
                  static_cast<unsigned long long>(now.m_nTasks - before.m_nTasks), taskRunning, taskWorking,
                  taskRunning > taskWorking ? taskRunning - taskWorking : 0.0,
                  std::max<int>(problem.m_nMostBusyThreads.load(), problem.m_byThreads));
    platform::WriteProgramLog(text);
}

// A problem's options that decide whether and how it is solved, as the
// regression test takes them: the tables it requires (a problem whose table
// is missing is not solved, and one whose all-solutions table is missing is
// solved for its first solution), and MirrorOnly, whose one run is the
// mirrored one.  False, said on standard output, when it is not solved.
bool PrepareConsoleRun(TChessProblem& problem)
{
    const uint32_t number = problem.GetNumber();
    const TRequirementCheck check = CheckProblemRequirements(
        problem, [&problem] { ReadLichessCacheFile(problem.GetStartBoard()->m_squares, true); });
    for (const std::string& note : check.m_Notes)
        WriteProblemOutput("Problem " + std::to_string(number) + ": " + note.substr(0, note.find('\n')) + "; its first solution is searched\n");
    if (!check.m_sSkip.empty()) {
        std::string text = check.m_sSkip.substr(0, check.m_sSkip.find('\n'));
        text += " (" + (check.m_sMissing == "tablebase" ? std::string("no tablebase answer for the position")
                                                        : "no table of " + check.m_sMissing) + "); not solved";
        WriteProblemOutput("Problem " + std::to_string(number) + ": " + TerminalSafeText(text) + "\n");
        return false;
    }
    if (problem.m_nOptions & OPT_MIRRORONLY) {
        if ((problem.m_nOptions & OPT_NOMIRROR) || HasCastlingSetup(*problem.GetStartBoard())) {
            WriteProblemOutput("Problem " + std::to_string(number) + ": " + MIRROR_ONLY_TEXT + " Its position " +
                               ((problem.m_nOptions & OPT_NOMIRROR) ? "is also marked NoMirror" : "allows castling and is not mirrored") +
                               "; not solved.\n");
            return false;
        }
        MirrorProblemFiles(problem);
        problem.m_bMirroredPass = 1;
        problem.m_bMirroredRun = 1;
        problem.SetDescription("Mirror: " + problem.GetDescription());
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int RunConsoleSolve(const TConsoleRunOptions& options)
{
    const TRunEndRelease reopen(false);
    TProblemCollection collection;
    const TRunEndRelease release(true);
    SetProblemFileDiagnostics([](const std::string& line) {
        if (line.rfind("WARINING", 0) == 0)
            std::fputs(("torvale: " + line).c_str(), stderr);
    });
    try {
        LoadProblemFile(options.m_sFile, collection, false);
    } catch (const std::exception& e) {
        return BadInput(e.what());
    }
    if (collection.m_Collection.empty())
        return BadInput(options.m_sFile + ": no problems in the file");
    if (options.m_nProblem >= 0 && !collection.Find(static_cast<uint32_t>(options.m_nProblem)))
        return BadInput(options.m_sFile + ": no problem " + std::to_string(options.m_nProblem) + " (the file holds "
                        + std::to_string(collection.m_Collection.size()) + " problems, numbered "
                        + std::to_string(collection.m_Collection.begin()->first) + " to "
                        + std::to_string(collection.m_Collection.rbegin()->first) + ")");

    // A problem the solve would refuse (one the reader refused, a stipulation
    // the engine does not solve, an impossible position, whatever form the
    // file gives it in) is bad input: it is named with its reason and left
    // out, and the others are solved; the run then ends with the bad-input
    // status.  Asked for alone, or in a regression (a test of the whole
    // file), it ends the run before anything is solved.
    bool bRefused = false;
    for (auto it = collection.m_Collection.begin(); it != collection.m_Collection.end();) {
        const uint32_t number = it->first;
        if (!it->second || (options.m_nProblem >= 0 && number != options.m_nProblem)) {
            ++it;
            continue;
        }
        // Looked at as it stands: the problems are made whole one by one as
        // they are solved.
        std::unique_ptr<TChessProblem> scratch;
        const TChessProblem* pProblem = it->second.Look(scratch);
        std::string fault = pProblem->UnsupportedStipulationText();
        if (fault.empty())
            fault = StartPositionFault(*pProblem);
        if (fault.empty()) {
            ++it;
            continue;
        }
        // The reader's refusal names the file and the line itself.
        const std::string text =
            pProblem->IsRefused() ? "problem " + std::to_string(number) + ": " + fault
                                  : options.m_sFile + ": problem " + std::to_string(number) + ": " + fault;
        if (options.m_nProblem >= 0 || options.m_bRegression)
            return BadInput(text);
        BadInput(text);
        bRefused = true;
        it = collection.m_Collection.erase(it);
    }
    if (options.m_bRegression) {
        bool bAllOk = false;
        {
            // An interrupt ends the run after the solve in progress is stopped.
            TInterruptWatch watch([&collection] {
                g_bRegressionTestRunning.store(false);
                for (auto& [number, entry] : collection.m_Collection)
                    if (TChessProblem* pProblem = entry.IfMade())
                        StopSolving(*pProblem);
            });
            bAllOk = RunConsoleRegression(collection, options);
        }
        if (g_bConsoleRunInterrupted.load()) {
            std::fputs("torvale: interrupted\n", stderr);
            return EXIT_NOT_SOLVED;
        }
        return bAllOk ? EXIT_ALL_SOLVED : EXIT_NOT_SOLVED;
    }

    bool bAllSolved = true;
    for (auto& [number, pProblem] : collection.m_Collection) {
        if (!pProblem || (options.m_nProblem >= 0 && number != options.m_nProblem))
            continue;
        if (g_bConsoleRunInterrupted.load())
            break;
        TChessProblem& problem = *pProblem;
        if (!PrepareConsoleRun(problem)) {
            bAllSolved = false;
            continue;
        }
        problem.m_byRequestedThreads = static_cast<uint8_t>(options.m_nThreads);
        problem.m_byThreadBound = static_cast<uint8_t>(options.m_nThreads);
        bool bAsExpected = false;
        TSolveProblemArgs args;
        args.m_pbAsExpected = &bAsExpected;
        try {
            TInterruptWatch watch(problem);
            const platform::TThreadTimes threadsBefore = platform::ReadEndedThreadTimes();
            problem.m_nMostBusyThreads.store(0);
            // A problem asking for brute force gets its phases, as in the window.
            const TMoveVector keys = IsBruteForceRun(problem, SOLVING_NORMAL)
                                         ? SolveBruteForce(problem, SOLVING_NORMAL, args)
                                         : SolveProblem(problem, args);
            LogSolveThreadTimes(problem, threadsBefore);
            PrintSolutionText(problem, keys);
            if (options.m_bMainLine)
                PrintMainLines(problem, keys);
        } catch (const std::exception& e) {
            WriteProblemOutput("Problem " + std::to_string(number) + ": " + OneLine(e.what()) + "\n");
            bAsExpected = false;
        }
        bAllSolved = bAllSolved && bAsExpected;
    }
    if (g_bConsoleRunInterrupted.load()) {
        std::fputs("torvale: interrupted\n", stderr);
        return EXIT_NOT_SOLVED;
    }
    return bRefused ? EXIT_BAD_INPUT : bAllSolved ? EXIT_ALL_SOLVED : EXIT_NOT_SOLVED;
}

int RunConsoleAnalysis(const TConsoleRunOptions& options)
{
    const std::string& fen = options.m_sAnalyseFen;
    const size_t space = fen.find(' ');
    const std::string placement = fen.substr(0, space);
    const std::string side = space == std::string::npos ? "w" : fen.substr(space + 1, fen.find(' ', space + 1) - space - 1);
    if (side != "w" && side != "b")
        return BadInput("--analyse: the side to move is \"w\" or \"b\", not \"" + side + "\"");
    const bool bBlack = side == "b";
    // The start position allows every castling its squares allow and no
    // en-passant capture: a FEN that says otherwise would be answered for
    // another position.
    {
        TChessboard scratch;
        scratch.m_nodeFlags = 0;
        bool bCastlingRestricted = false, bEnPassantGiven = false;
        if (SetFromFen(scratch, fen, bCastlingRestricted, bEnPassantGiven))
            if (const std::string reason = FenFieldsNotKept(scratch, fen, bCastlingRestricted); !reason.empty())
                return BadInput("--analyse: " + reason);
    }
    const TRunEndRelease reopen(false);
    TProblemCollection collection;
    const TRunEndRelease release(true);
    SetProblemFileDiagnostics([](const std::string&) {});
    try {
        LoadProblemText("UTF-8\n1 #" + std::to_string(options.m_nAnalyseMoves) + "\n{\n FEN: " + placement + "\n}\n",
                        "--analyse", collection);
    } catch (const std::exception& e) {
        return BadInput(e.what());
    }
    TChessProblem* pProblem = collection.Find(1);
    if (!pProblem)
        return BadInput("--analyse: no position in \"" + fen + "\"");
    TChessProblem& problem = *pProblem;
    // Every mating first move is listed, with its length: the mode is asked
    // for, as the window's analysis asks for it, so that the preparation
    // keeps it.
    problem.m_byRequestedMode = MODE_ALL_SOLUTIONS;
    problem.m_byRequestedThreads = 1;
    problem.PrepareForSolving(0);
    TChessboard& start = *problem.GetStartBoard();
    const uint16_t plies = static_cast<uint16_t>(2 * options.m_nAnalyseMoves - (bBlack ? 0 : 1));
    bool bSettled = false;
    try {
        CheckStartingPosition(start, plies, true, nullptr);
        TInterruptWatch watch(problem);
        if (!bBlack) {
            // Without the register pass the lengths said are the searched
            // ones: a key the register names mates only within its depth.
            const TWhiteAnalysis a = AnalyzeWhiteToMove(problem, start, {}, true);
            FinishConsoleProgressLine();
            bSettled = a.m_verdict != TMateVerdict::Unproved && !a.m_bStopped;
            for (const TTimedMove& k : a.m_Keys) {
                // Where the depths searched skip a length the mate may be
                // shorter than the depth it was found at: the range is said.
                const int nMost = (k.m_wPlies + 1) / 2;
                const int nFewest = (a.FewestPossiblePlies(k.m_wPlies) + 1) / 2;
                std::string length = std::to_string(nMost);
                if (nFewest + 1 == nMost)
                    length = std::to_string(nFewest) + " or " + length;
                else if (nFewest < nMost)
                    length = std::to_string(nFewest) + " to " + length;
                WriteProblemOutput(MoveToFullNotation(k.m_move, &start) + ": mate in " + length + "\n");
                if (options.m_bMainLine && !g_bConsoleRunInterrupted.load())
                    PrintKeyLines(problem, k.m_move);
            }
            if (a.m_verdict == TMateVerdict::NoMate)
                WriteProblemOutput("No mate in " + MovesText(options.m_nAnalyseMoves) + "\n");
        } else {
            const TBestDefence d = FindBestDefence(problem, start);
            FinishConsoleProgressLine();
            bSettled = !d.m_bUndecided && !d.m_bStopped;
            if (d.m_bNoReply) {
                WriteProblemOutput(d.m_bMated ? "Black is mated\n" : "Black is stalemated\n");
            } else if (bSettled) {
                std::string text = "Best defence: " + MoveToFullNotation(d.m_move, &start);
                for (const TMove& m : d.m_Equivalent)
                    text += ", " + MoveToFullNotation(m, &start);
                if (d.m_bRefutes)
                    text += " (no mate in " + MovesText(options.m_nAnalyseMoves) + ")";
                else
                    text += " (mate in " + std::to_string((d.m_wMatePlies + 1) / 2) + ")";
                WriteProblemOutput(text + "\n");
                if (options.m_bMainLine && !d.m_bRefutes && !g_bConsoleRunInterrupted.load()) {
                    bool bComplete = false;
                    const std::vector<TMove> line = DefenceLine(problem, start, &bComplete);
                    PrintLine(start, line, bComplete);
                }
            }
        }
    } catch (const ChessException& e) {
        return BadInput(e.what());
    }
    FinishConsoleProgressLine();
    if (!bSettled)
        WriteProblemOutput(std::string("Not settled") + (g_bConsoleRunInterrupted.load() ? ": interrupted" : "") + "\n");
    std::fflush(stdout);
    return bSettled ? EXIT_ALL_SOLVED : EXIT_NOT_SOLVED;
}
