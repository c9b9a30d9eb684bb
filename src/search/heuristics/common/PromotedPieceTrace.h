#pragma once

class TChessboard;

// A predicate of the per-move heuristic cut-offs: the black piece on the
// square, traced back through Black's moves, stems from a pawn's promotion
// that was not a queen swap (White just took a queen after a Black move that
// took nothing).  False when the trace reaches the root first.
bool TestPawnMoveAfterQueenMove(TChessboard& node, int square);
