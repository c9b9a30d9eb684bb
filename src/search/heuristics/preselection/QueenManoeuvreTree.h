#pragma once
#include <cstdint>
#include <vector>

#include "board/node/Move.h"

class TChessboard;

// One move of a forcing line and the continuations after it.  A White pass
// is the move from 0 to 0.
struct TMoveTreeEntry {
    TMove m_move;
    std::vector<TMoveTreeEntry> m_children;
};
using TMoveTree = std::vector<TMoveTreeEntry>;

// Appends the move with no continuations; its continuation array.
TMoveTree& AppendMoveTreeEntry(TMoveTree& tree, const TMove& move);

// Erases the entry with the move's from and to squares, with its subtree.
void RemoveMoveTreeEntry(TMoveTree& tree, const TMove& move);

// White's queen alone forces the squares of reference back, or wins Black's
// queen, within n plies (odd: White to move) while every Black reply is met;
// the forcing lines found are left in tree.  At Black's turn only the black
// king moves.  forced: every black step so far was forced (a White pass is
// tried only then).
bool BuildQueenManoeuvreTree(TChessboard& node, uint8_t n, TMoveTree& tree, const TChessboard& reference, bool forced);

// The general step: at Black's turn every Black move.
bool ExtendQueenManoeuvreTree(TChessboard& node, uint8_t n, TMoveTree& tree, const TChessboard& reference,
                              bool forced);
