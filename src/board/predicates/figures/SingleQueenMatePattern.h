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
// With the black king on the eighth rank beside a sixth-rank pawn the push
// covered by White either settles that pawn (the single-queen pattern) or,
// failing, leaves its steps to the seventh rank to be tried (the races).
enum class TKingBesidePawn { SettlesThePawn, ThenItsSteps };
bool HasWhitePromotionRun(TChessboard& b, TKingBesidePawn rule);
