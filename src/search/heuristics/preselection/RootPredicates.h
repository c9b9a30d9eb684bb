#pragma once

class TChessboard;
struct TMove;

// The root predicates that the first and second pass share with the root
// preparation.

// The longest run of equal score bytes; 1 for fewer than two moves.
int GetLongestEqualScoreRun(const TMove* moves, int count);

// The move is legal and gives check.
bool IsCheckingMove(TChessboard& root, const TMove& move);

// Black's pawns and pieces are locked, and the black king can only step
// to one free square and back while White's king has a safe square.
bool IsLockedPositionWithShuttlingKing(TChessboard& root);

// White has only bishops of one square colour; Black only pawns, all on one
// edge file.
bool IsBishopsAgainstRookPawnsOnly(const TChessboard& root);
