#pragma once
#include <atomic>
#include <cstdint>

#include "problems/SolveSettingsOverride.h"
#include "search/runtime/MoveVector.h"
#include "solving/SolveProblem.h"

class TChessProblem;

// The main solving thread of a problem: prepares the run, solves from the
// start position (normally, or by brute force), reports the keys and ends
// the session.  Every failure is reported and the session ended.
void SolveProblemThreadProc(TChessProblem& problem, uint8_t nSolvingMode);

// Whether a start in this solving mode runs by brute force, in its hybrid
// form, or by brute force alone (from the problem's options too).
bool IsBruteForceRun(const TChessProblem& problem, uint8_t nSolvingMode);
bool IsHybridRun(const TChessProblem& problem, uint8_t nSolvingMode);
bool IsPlainBruteForceRun(const TChessProblem& problem, uint8_t nSolvingMode);
// The settings a brute-force phase hangs on the problem while it runs.
TSolveSettingsOverride BruteForcePhaseSettings();

// Between the phases of a brute-force run: the start node prepared again
// (and shown, with a window), a register load waited for, the progress
// display's thread numbers of the problem forgotten.
void ResetSolvingDisplay(TChessProblem& problem, bool bWithWindow);
// Brute force: all solutions without heuristics; the hybrid form first looks
// for one solution with heuristics and then for duals by brute force (the
// second phase is skipped after a stop or the time limit).  The elapsed time
// covers both phases.
TMoveVector SolveBruteForce(TChessProblem& problem, uint8_t nSolvingMode, TSolveProblemArgs args);

// Set by the watchdog of the last solve when the time limit stopped it.
extern std::atomic<bool> g_bSolveTimeLimitHit;
// Main solving threads running, each from its start until it has shown its
// result: meanwhile the window shows no line of moves.  Several problems can
// be solved at once, so the first to end must not clear it for the others.
extern std::atomic<int> MainSolveThreadActive;
