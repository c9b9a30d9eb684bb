#pragma once
#include <cstdint>

class TChessboard;

// White knights, rooks and bishops that take no part in the attack: every
// square they could go to is barred by pawns.

// A white pawn whose square ahead holds a black man and whose forward
// diagonals hold none.
bool IsBlockedWhitePawn(const TChessboard& b, int square);
// The square holds a blocked white pawn, or holds no black man but a pawn or
// the king and a black pawn diagonally above may take there (pins respected).
bool IsSquareBarredByPawns(const TChessboard& b, int square);
// Every knight jump from the square that stays on the board lands on a
// barred square.
bool IsWhiteKnightTrapped(TChessboard& b, int square);
// None of the four rook directions from the square offers a way out.
bool IsWhiteRookTrapped(TChessboard& b, int square);
// The same walk where only blocked white pawns close a square at once.
bool IsWhiteRookShutIn(TChessboard& b, int square);
// The white bishop on the square cannot get past its own blocked pawns to
// an inner square (edge squares followed by their reflection).  The node
// comes back byte for byte.
bool IsWhiteBishopShutIn(TChessboard& b, int square);
// White bishops, rooks and knights shut in by their own blocked pawns: the
// bishops and rooks of the two shut-in tests, and the knights whose every
// jump lands on a blocked white pawn.  The node comes back byte for byte.
uint8_t CountShutInWhitePieces(TChessboard& b);
