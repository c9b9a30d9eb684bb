#pragma once

class TChessboard;

// Whether a white pawn runs to promotion: static tests of its way, Black's
// material and the black king.  None changes the board.

// No black man or white pawn on the pawn's file above (file, rank), no black
// pawn beside that way.
bool IsWhitePawnWayAheadFree(const TChessboard& board, int file, int rank);
// Nothing on the board stops the white pawn on (file, rank): no black
// officer but a lone bishop that cannot stop it, the black king outside the
// pawn's square (or inside it but kept from the file), and no black man or
// white pawn in its way, no black pawn beside it.
bool IsWhitePawnFreeRunner(TChessboard& board, int file, int rank);
// The lone black bishop on `bishop` stops the white pawn on (file, rank).
bool CanBlackBishopStopPawn(TChessboard& board, int bishop, int file, int rank);
// Some white pawn is a free runner with enough moves left to promote
// (CanWhitePawnPromoteInTime, declared with the heuristic queries).

// Some white pawn runs free (IsWhitePawnFreeRunner) and has the moves left
// to reach the eighth rank.
bool CanWhitePawnPromoteInTime(TChessboard& b);
// The same with the man on the square lifted off the board.
bool CanWhitePawnPromoteInTimeWithout(TChessboard& b, int square);
