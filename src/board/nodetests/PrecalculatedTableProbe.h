#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// The tables know positions of more than seven men (kings included) only
// while the single-queen pattern of the node's search context is set (its
// pawn mode is not negative): the larger table types hold its endings.
bool AllowsLargerTableTypes(const TChessboard& node);

// A node of more than five men besides the kings: whether the tables may
// hold it, its material reducing to the single queen's ending by the rules
// of the table mark (the move that led to it, Black blocked without the
// queen, the queen still on the board, no capture on a square the queen's
// ending forbids).
bool MayReduceToSingleQueenEnding(TChessboard& node);

// Endgame steps of the move makers.
void ProbePrecalculatedTables(TChessboard& node, const TMove& move);
// The same mark for a solve's start node, which knows only the move that
// led to it.
void UpdatePrecalcMark(TChessboard& node, TPrecalcMarkRule rule);
