#pragma once

class TChessboard;

// A predicate of the per-move heuristic cut-offs: the black piece on the
// square, traced back through Black's moves, stems from a pawn's promotion
// that was not a queen swap (White just took a queen after a Black move that
// took nothing).  False when the trace reaches the root first.
bool TestPawnMoveAfterQueenMove(TChessboard& node, int square);

// The node lies below the root of the search: fewer plies are left than at
// the root.
bool IsInsideSearch(const TChessboard& node);

// The black man on the square came there from a pawn's promotion in the
// last seven Black moves.
bool IsPromotedBlackPiece(const TChessboard& node, int square);
// The same over the last 34 Black moves: the position test's question
// whether a promoted black piece has just moved.
bool DoesPieceStemFromBlackPawn(const TChessboard& node, int square);
