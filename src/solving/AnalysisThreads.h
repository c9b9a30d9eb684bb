#pragma once
#include <atomic>
#include <cstdint>

class TChessProblem;
class TChessboard;
struct TSolveState;

// The solving threads of a position reached on the board.  Each works on a
// copy of the displayed node (the window goes on painting the node itself),
// reports in the status line, and has the window play the move it chose on
// the node when the problem still shows it.  The session is ended before
// the move is handed over, so that the main-variant demonstration can start
// the next thread from the new position.

// White to move: the keys, how fast they mate, and the first key's threat.
void AnalyzePositionThreadProc(TChessProblem& problem, TChessboard* pDisplayed);
// Black to move: the reply that holds out longest.
void BlackDefenceThreadProc(TChessProblem& problem, TChessboard* pDisplayed);
// A problem without stipulation: the move a static evaluation rates best.
void PlayMoveThreadProc(TChessProblem& problem, TChessboard* pDisplayed);

// The solving state of a position analysis starts as a solve's does, but
// keeps what its owner set for itself: the worker's identity and level
// threads, the logging switches, the test mode and the selection word.
void ResetSolvingStatisticsForAnalysis(TSolveState& state);

// The time an analysis reports: the ticks between its start and end less
// the time spent in the heuristics dialog meanwhile, never below zero.
uint64_t AnalysisElapsedMs(uint64_t nStartTick, uint64_t nEndTick, uint64_t nPausedMs);

// Set while a play thread runs: a second one ends at once.
extern std::atomic<bool> g_bPlayThreadRunning;
// Threads searching Black's best defence now, and threads analysing a
// White-to-move position: a thread of either kind waits at its start until
// none of the other kind runs.
extern std::atomic<int64_t> g_nBlackDefenceThreads;
extern std::atomic<int64_t> g_nWhiteAnalysisThreads;
