#pragma once

class TChessboard;

// The second single-queen-mate pattern without the search's depth
// condition (the display's test): Black has two or more officers that
// cannot move, White's other men are locked behind black pawns, and White
// has one queen, or can get one by a safe promotion now (White to move) or
// is down to one pawn and the king.  Either side to move.  The node comes
// back byte for byte; a child slot is overwritten by the sixth-rank test.
bool IsSingleQueenMatePositionAtAnyDepth(TChessboard& node);
// White to move gets a queen by force: a seventh-rank pawn promotes where
// Black cannot take, a sixth-rank pawn gets through (more than one ply
// left), or in check a pawn no black man stops (AnyWhitePawnSatisfies).
bool HasWhitePromotionRun(TChessboard& b);
