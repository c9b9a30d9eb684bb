#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/SolvingControl.h"
#include "search/main/RootDriver.h"
#include "search/runtime/MoveVector.h"
#include "search/runtime/SearchResults.h"

// Early answers of the root solve besides SR_MATE and SR_NO_MATE.
enum : TSearchResult {
    SR_REQUIRED_HEURISTICS_MISSING = 127, // the mask lacks a switch the problem requires
    SR_PREPARED_ONLY = -1,                // bPrepareOnly: the root list is ready, nothing searched
    SR_ENOUGH_SOLUTIONS = -4,             // regression runs: enough solutions for this depth
    // A value from -1 down to -127: the number of flagged root moves (regression runs).
};

// How a root solve runs; the defaults solve a start position once.
struct TRootSolveOptions {
    // A deeper run after a shallower one: the final pass runs only while the
    // edge switches are on.
    bool m_bLaterDepth = false;
    // Regression runs: early answers by solution counts and flagged first
    // moves, and the heuristics pass is kept with an empty mask.
    bool m_bRegressionChecks = false;
    // The register is cleared first when the option asks for it.
    bool m_bClearRegister = true;
    // Ends with SR_PREPARED_ONLY once the root list is ready.
    bool m_bPrepareOnly = false;
    // The problem's solve-end callback after the passes.
    bool m_bFinalCallback = false;
    // The moves *pSolutions holds on entry are proved mates within `plies`:
    // they leave the root list unsearched, so that counting a position's keys
    // does not prove again those an earlier search proved.
    bool m_bKeysProved = false;
    // The pass the solve starts in once the register was cleared.
    uint8_t m_byStartPass = PASS_HEURISTICS;
    // Out, when given: the passes ended without a stop and with every first
    // move decided, so that a solve without solutions proved there is none.
    bool* m_pbSettled = nullptr;
};

// The root of every solve: White to move with `plies` remaining plies (2n - 1
// for a mate in n).  Prepares the register and the root move list, then runs
// up to three passes over White's first moves (PASS_QUICK, PASS_HEURISTICS,
// PASS_FINAL).  Solutions go into pSolutions (may be null) and to the
// problem's sinks.  1 when a first move was proved in this call, else 0, or
// an early answer above.  Throws ChessException for more plies than a search
// can hold.
template <bool bLog>
TSearchResult SolvePosition(TChessboard& board, int plies, TMoveVector* pSolutions, const TRootSolveOptions& options);

// The same with the moves log on or off as the caller says.
inline TSearchResult SolvePosition(bool bLog, TChessboard& board, int plies, TMoveVector* pSolutions,
                                   const TRootSolveOptions& options)
{
    return bLog ? SolvePosition<true>(board, plies, pSolutions, options)
                : SolvePosition<false>(board, plies, pSolutions, options);
}

// The first moves of the root with kind bit 7 set and a non-zero score byte.
int CountFlaggedRootMoves(const TMove* moves, int count);

// A jump command met before root move k: the move in progress (k - 1) is
// swapped with the next (manner 1) or sent to the end (other manners), with
// its status; the command is consumed.  The index of the next move to try:
// k for kind 1, the first later move equal to the jump's move for kind 0,
// k + kind - 1 (at most the last) otherwise.
int ApplyRootJump(TSolvingControl& control, TMove* moves, int8_t* status, int count, int k);
