#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

class TChessProblem;
class TChessboard;

namespace ui {

// Set by the commands that ask for the heuristics to be chosen before a run;
// the heuristics prompt of the next run reads and clears it.
extern std::atomic<bool> PromptHeuristicsOnce;

// How a solve is started.
enum class TSolveKind : uint8_t { Normal, BruteForce, HybridBruteForce, MainVariant };

// The window's way into the solving sessions: the real ones by default,
// fakes in tests.  start returns false when no solve was started.  stop
// returns once the problem's search has ended, handling the window's events
// meanwhile (a solving thread may be waiting for an answer of the window).
// liveThreads counts the solving threads that have not ended: nothing a
// thread may still use is deleted before it is 0.
struct TSolvingEntryPoints {
    // pNode is the displayed board: the start position, or one reached by
    // moves (analysed for White's mates or Black's defence).
    std::function<bool(TChessProblem& problem, TChessboard* pNode, bool bAllSolutions, TSolveKind kind)> start;
    std::function<void(TChessProblem& problem)> stop;
    std::function<int()> liveThreads;
};

// The entry points in force; tests put fakes in.
TSolvingEntryPoints& SolvingEntryPoints();
// The real sessions.
TSolvingEntryPoints DefaultSolvingEntryPoints();

// The problem has a solving session (solving threads keep the set).
bool IsProblemSolving(uint32_t nProblem);
bool AnySolvingSession();

} // namespace ui
