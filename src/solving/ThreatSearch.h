#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "solving/ResultReports.h"

class TChessboard;

// White's threats and the uniqueness of a solution's continuation.  Every
// test is exact: the short solvers answer each depth, and a line counts as
// unique only where a solve decided every White move.  The node is left as
// it was; moves are tried on the child slots of its search context.

// The deepest threat the search looks for: a mate in five.
constexpr int16_t MAX_THREAT_PLIES = 9;

// White to move: a mate within min(remaining plies, plies) by the exact
// short solver of that many plies (1, 3, 5 or 7); false for other plies.
bool MatesWithinShort(TChessboard& node, int plies);

// White to move: the moves that mate within the smallest odd number of
// plies (1 to min(remaining plies, nMaxPlies, MAX_THREAT_PLIES)) for which
// any exists, appended to threats[plies]; their number, 0 when none.
int FindShortestMatingMoves(TChessboard& node, int16_t nMaxPlies, TThreatMap& threats);

// Black to move and not in check: White's shortest mates after a Black pass
// (whether or not the position lets Black pass), with nMaxPlies lowered
// below the remaining plies.  0 when Black is in check or no plies remain.
int FindThreats(TChessboard& node, int16_t nMaxPlies, TThreatMap& threats);

// White to move: the threat of `move` (the key of a solution) up to a mate
// in four; 0 when one ply remains, the move is refused or it mates at once.
int FindThreatsAfterWhiteMove(TChessboard& node, const TMove& move, TThreatMap& threats);

// Black to move: some reply leaves White a single solution, and so on at
// every further White move down to the mate.
bool HasUniqueContinuation(TChessboard& node);
// White to move: after `move`, HasUniqueContinuation.
bool HasUniqueContinuationAfterMove(TChessboard& node, const TMove& move);
