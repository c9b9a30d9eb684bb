#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"

// The switches of the child whose cut-offs a White move is tested for.
inline constexpr uint32_t kHeuristicCutSwitches = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL |
                                                  SH_DONTLETFIGUREUNBLOCK | SH_DONTLETPROMOTEDQUEENMOVE |
                                                  SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETPROMOTEDFIGUREMOVE;

// FindHeuristicCut past its gate: the pass with heuristics, and a switch of
// kHeuristicCutSwitches on the child.
int32_t FindGatedHeuristicCut(TChessboard& node, TChessboard& child, const TMove& move);

// The cut-offs of a White move by the special heuristics of its child, in
// the pass with heuristics: the reason of the cut (the switch's value, or 2
// for the sweeping rook), 0 when the move is searched.  They may also drop a
// switch from the child or mark it.  The gate is inline: every White move of
// the search asks it.
inline int32_t FindHeuristicCut(TChessboard& node, TChessboard& child, const TMove& move)
{
    if (node.m_passState != PASS_HEURISTICS || !(child.m_specialHeuristics & kHeuristicCutSwitches))
        return 0;
    return FindGatedHeuristicCut(node, child, move);
}
// The same tests on a White first move at the root before it is searched,
// in every pass that tests first moves: the sweeping rook's only in the pass
// with heuristics, the main diagonal's under the state's diagonal switch,
// the guarded figures' under the state's guarded-figure comparison switch.
int32_t FindFirstMoveHeuristicCut(TChessboard& root, TChessboard& child, const TMove& move);
// The same tests before a root worker searches a first move, with the
// search's promoted-men gate and queen rule, only a rook's own move for the
// sweeping rook, and a lost officer marked only after a singled-out Black
// move.
int32_t FindWorkerFirstMoveCut(TChessboard& root, TChessboard& child, const TMove& move);

// A predicate of the cut-offs: the first black man on the square's rank
// between it and the black king's file; 0 when none.
uint8_t FindBlackPieceBetweenSquareAndBlackKing(TChessboard& node, int square);
