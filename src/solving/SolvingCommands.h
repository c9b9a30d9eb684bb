#pragma once
#include <string>
#include <atomic>
#include <cstdint>

#include "board/node/Move.h"

class TChessProblem;
class TChessboard;

// Solving modes of a start: normal, brute force, hybrid brute force.
enum : uint8_t {
    SOLVING_NORMAL = 0,
    SOLVING_BRUTE_FORCE = 1,
    SOLVING_HYBRID_BRUTE_FORCE = 2,
};

// Outcome of StartSolving.
enum class TStartResult : uint8_t {
    Started,
    AlreadySolving, // the problem has a session ("Search for solution ... is pending")
    Stopping,       // its session is being stopped
    NotAvailable,   // the position asks for a thread this build does not have
    NothingToSolve, // no plies remain at the node
    ThreadFailed,   // no thread could be made
    Unsupported,    // a stipulation the engine does not solve (a selfmate)
};

// The refusal of a second start while the problem is being solved.
std::string SolvePendingText();
// Starts a solve of the problem at `pNode` (null: its start position) on a
// solving thread of its own: the main solve at the start position; at a
// position reached by moves the analysis of White's mates (White to move)
// or of Black's best defence (Black to move); for a problem without
// stipulation the choice of a move.  The session is in SolvingProblems
// until the thread ends.  A main solve's start node is rebuilt for its
// thread count before the thread starts: the caller shows
// problem.GetStartBoard() afterwards.
TStartResult StartSolving(TChessProblem& problem, TChessboard* pNode, bool bAllSolutions, uint8_t nSolvingMode);

// The plies a solving thread's stack is sized for (2048 bytes a ply, at
// least 1 MiB): the main solve and the play thread take the largest odd
// number not above the stipulation's plies, the analysis of a White-to-move
// node its remaining plies, the best defence of a Black-to-move node its
// plies at the root.
uint32_t SolvingThreadStackPlies(const TChessProblem& problem, const TChessboard* pNode);
// The largest odd number not above the problem's stipulation plies: the
// plies at the root of every node of the problem's line.
uint16_t OddStipulationPlies(const TChessProblem& problem);
// The next solving threads that are refused their start, as if the system
// had none to give (tests make creation fail with it; 0 in the program).
extern std::atomic<int> g_nFailSolvingThreadStarts;

// Stops the problem's solve and returns once its search has ended.  The stop
// is posted again while the thread gets there, so a solve just starting
// cannot miss it; a pause or resume meanwhile never cancels it.
void StopSolving(TChessProblem& problem);
// Called by the solving thread once its search is idle: a stop under way
// writes "Stop pending..." first, so that the solve's result is the last
// thing the status line shows.
void WaitForStopNote(const TChessProblem& problem);
// A stop posted without waiting (an interrupt, the time limit).
void RequestStop(TChessProblem& problem);
// A pause of every worker, or of one, over any command but a stop.
bool PauseSolving(TChessProblem& problem, int16_t shWorker = -1);
// Ends a pause or a pending jump; a stop stays.
bool ResumeSolving(TChessProblem& problem);
// Redirects the search at the node with `wLevel` plies (599: the root):
// manner 0 keeps the order, 1 swaps the move with the next, 2 moves it to
// the end; count moves ahead, or to `move` when count is below 1.  Refused
// while a stop is in force.
bool JumpToFirstMoveAnalysis(TChessProblem& problem, uint16_t wLevel, int16_t shSelector, uint8_t byManner,
                             int8_t count, const TMove& move = {});

// Moves the window is showing as an animation; a position thread starts its
// analysis only when none is (the board it was given may be about to change).
extern std::atomic<int> g_nMoveAnimations;
// Spins until no animation runs, or the problem is told to stop.
void WaitForMoveAnimations(const TChessProblem& problem);

// Waits until the problem's solving thread has ended (at once when none runs).
void WaitForSolvingThread(const TChessProblem& problem);
// The problem has a solving thread that has not ended.
bool HasSolvingThread(const TChessProblem& problem);

// Set while a regression test runs.
extern std::atomic<bool> g_bRegressionTestRunning;
// The solving mode of the last start.
extern std::atomic<uint8_t> g_nSolvingMode;
// The defence analysis keeps its quicker-mate tests to their bounds: 1 for
// the ordinary command, 0 for its all-solutions form (every shorter mate).
extern std::atomic<uint8_t> g_bDefencePrecision;
// The main-variant demonstration: the window plays each chosen move and
// starts the next analysis, until the mate, a stop or a position without
// an answer.
extern std::atomic<bool> g_bShowVariant;
// The window's solved-problems look-up mode: a solve may then answer from
// the problem's solved-problems record, and its report says when the
// record was stored.
extern std::atomic<bool> g_bUseSolvedProblemsDB;
// Set while a temporary-register file is being loaded; a solving thread
// waits for the load before it starts its search.
extern std::atomic<bool> g_bTempRegisterLoading;
// Waits while a temporary-register file is being loaded.
void WaitForTemporaryRegisterLoad();

// Position analyses (White's and Black's) that have started and not yet
// shown their result; the window leaves the displayed position's search
// context alone while any has.
extern std::atomic<int> g_nStartedAnalyses;
bool IsAnalysisStarted();
// Counts the analysis thread among the started ones while it lives.
class TAnalysisStarted {
public:
    TAnalysisStarted() { g_nStartedAnalyses.fetch_add(1); }
    ~TAnalysisStarted() { End(); }
    TAnalysisStarted(const TAnalysisStarted&) = delete;
    TAnalysisStarted& operator=(const TAnalysisStarted&) = delete;
    // Ends the count before the thread does (once).
    void End()
    {
        if (!m_bEnded) {
            m_bEnded = true;
            g_nStartedAnalyses.fetch_sub(1);
        }
    }

private:
    bool m_bEnded = false;
};
// Set while a start of solving empties the problem's temporary register (the
// option to clear it at the start is on); the window shows the count meanwhile.
extern std::atomic<bool> g_bTempRegisterClearingAtStart;
// Set just before the thread of a main solve is made, cleared once that
// thread has made the problem's start node the one shown (or has ended
// without getting there): the window waits for it after a start.
extern std::atomic<bool> g_bMainSolveStarting;
// The next start keeps the problem's temporary register even when the option
// to clear it at the start is on (the engine button's corner was clicked).
extern std::atomic<bool> g_bKeepRegisterOnStart;
