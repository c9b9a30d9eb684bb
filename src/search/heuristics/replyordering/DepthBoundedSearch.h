#pragma once
#include <cstdint>

#include "search/runtime/SearchEntries.h"

class TChessboard;
class TAggregatedTemporaryChessboardRegister;

// The bounded mate search of the quicker-mate range and the analyses: can
// White force mate within d + 1 plies (d = 2: mate in two moves)?  Answers,
// from Black's point of view:
//   White node: 0 mate; 1 no mate found (moves skipped or restricted, or a
//   defence found); 2 no mate with nothing skipped (no legal move, a table,
//   stalemates); 3 not settled (stop, jump, abort, repetition).
//   Black node: 0 every reply mated (or checkmate); 1 a reply escapes;
//   2 stalemate or a reply after which White cannot mate; 3 not settled.
enum : uint8_t {
    BOUNDED_MATE = 0,
    BOUNDED_ESCAPE = 1,
    BOUNDED_NO_MATE = 2,
    BOUNDED_UNSETTLED = 3,
};

// The horizon (TBoundedHorizon, beside the search's entries) is the
// caller's: a heuristic one's mates are stored only in the heuristics'
// sub-registers, which no look-up of the searches reads as mates and whose
// empty key the register file leaves out.

uint8_t FindMateWithinDepth(TChessboard& node, uint16_t d, TBoundedHorizon horizon = TBoundedHorizon::Exact);
uint8_t FindMateWithinDepthForAllReplies(TChessboard& node, uint16_t t, TBoundedHorizon horizon = TBoundedHorizon::Exact);

// The parent's last move is the first move of an entry of the problem's
// per-first-move map, and the node's last move starts on one of that
// entry's squares.
bool MatchesIndicationEntry(const TChessboard& node);

// A result of the bounded search stored in the sub-register of the
// heuristics key (HeurParams << 32 | mask); a no-mate at 3 plies only in a
// register that keeps short results.
void StoreInTemporaryRegister1(TAggregatedTemporaryChessboardRegister& reg, uint16_t plies, TChessboard& node, uint32_t nMask,
                               uint32_t nHeurParams, bool bNoMate);
