#pragma once
#include <cstdint>
#include <set>

#include "board/node/Move.h"
#include "board/node/PieceCodes.h"
#include "board/node/SquareList.h"
#include "search/runtime/MoveVector.h"

class TChessboard;

// White's moves from the node towards one indication target (its 64 squares
// and the pawn squares the comparison tolerates): at most one white and one
// black man may still be out of place, and none of the target's officers
// may be missing.  The first move in the target order after which
// White forces the target (within four plies; with a man out of place, a
// move that reaches it at once or forces it within two plies comes first)
// joins the set.  True when a move was added.
bool CollectMovesTowardIndicationTarget(TChessboard& node, const TPieceCode* target, const TSquareList& pawns,
                                        std::set<TMove, TMoveLess>& moves);

// Candidate generator of the special heuristics: for each first-move entry
// of the problem, the first move towards its indication target (as above);
// none within 13 plies of the leaves.  out holds MAX_MOVES moves; the count
// written.
uint8_t CollectIndicationMoves(TChessboard& node, TMove* out);
