#pragma once
#include <cstdint>

#include "board/movegen/ReversibleMoves.h"

// The plies beyond which a repeated position does not count: the problem's
// current search length.
uint16_t RepetitionHorizon(const TChessboard& node);

// The node repeats a position of its line: an ancestor two, three, ... full
// moves up, reached over moves that are neither pawn moves nor captures,
// with the same squares, the same Black castling rights and the same side to
// move, whose remaining plies are neither 0 nor above the horizon.  A
// repetition never shortens a mate, so a search drops it.
bool RepeatsEarlierPosition(const TChessboard& node);

// The earlier position the node repeats (4, 6, ... plies up over reversible
// moves, equal squares and black castling rights) when its plies are neither
// 0 nor beyond the horizon and have the node's parity; null otherwise.
const TChessboard* FindRepeatedPosition(const TChessboard& node);

// The rules of the final pass hold: the pass without heuristics, or the
// problem's safe mode.  Outside them a repetition makes a node doubtful
// rather than deciding it.
bool AreFinalPassRulesInForce(const TChessboard& node);

// The repetition of an earlier position by the child of node (one move
// made) that decides the move: outside the final-pass rules every one; under
// them none near the leaves (13 plies or fewer at node), every one above 15
// plies, and between them one whose distance is a single full move (without
// the longer-mate mode) or whose earlier position repeats in turn.  Null when
// the move is searched as usual.
const TChessboard* FindDecidingRepetition(const TChessboard& node, const TChessboard& child);

// A child of the node can repeat a position only over the node's own move
// and the one before it, both reversible: asked once for the node, this
// spares its children the test (FindDecidingRepetition finds nothing for
// any of them when it fails).
inline bool MayChildRepeatPosition(const TChessboard& node)
{
    return reversible_moves::ReversibleAncestor(node, 2) != nullptr;
}
